#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// Places the active children of its node (those not ignoring layout) in its rectangle, inside
// the padding, once per frame in the late update. Placed children are anchored to the top-left
// corner. childAlignment (0..8, row-major from the upper left) places the block of children in
// the space left over; a block larger than the space overflows on both sides when centred.
// The group is itself a layout source: it asks its parent for what its children need.
class LayoutGroup : public Behaviour {
    GH_TYPE_BODY(LayoutGroup)

public:
    RectOffset padding;
    int childAlignment = 0;

    // Lays out the tree this group heads now, as its late update does.
    void SetLayout();
    // What the group asks of its parent on one axis (0 width, 1 height), padding included.
    virtual LayoutSizes CalculateLayoutInput(int axis) const = 0;
    // Sizes and places the children on one axis, from the group's current rectangle.
    virtual void SetLayoutAlongAxis(int axis) = 0;
    Vector2 PreferredSize() const;
    float GetMinWidth() const { return CalculateLayoutInput(0).min; }
    float GetPreferredWidth() const { return CalculateLayoutInput(0).preferred; }
    float GetFlexibleWidth() const { return CalculateLayoutInput(0).flexible; }
    float GetMinHeight() const { return CalculateLayoutInput(1).min; }
    float GetPreferredHeight() const { return CalculateLayoutInput(1).preferred; }
    float GetFlexibleHeight() const { return CalculateLayoutInput(1).flexible; }
    std::vector<RectTransform*> LaidOutChildren() const;

protected:
    void LateUpdate() override;
    RectTransform* OwnRect() const;
    float PaddingOn(int axis) const;
    float AlignmentOn(int axis) const;
    // Where a block of `required` units (padding not included) starts on an axis, from the
    // top-left of the rectangle.
    float StartOffset(int axis, float required) const;
    // Puts a child's top (or left) edge `pos` below (or right of) the rectangle's top-left
    // corner, at `size` on that axis; `scale` is the child's own scale where it counts.
    static void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size, float scale);
    // The same, keeping the child's own size.
    static void SetChildAlongAxis(RectTransform& child, int axis, float pos, float scale);
};

// A row or a column. On the axis it runs along, children get their minimum sizes, then grow
// together towards their preferred sizes, then share what is left by flexible weight; a
// forced expansion counts as a flexible weight of at least 1. Across, each child takes the
// inner size clamped between its minimum and (flexible ones: the whole rectangle, others:
// its preferred size). An uncontrolled size stays the child's own, and the child is aligned
// in the room it was given.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
    GH_TYPE_BODY(HorizontalOrVerticalLayoutGroup)

public:
    float spacing = 0;
    bool childControlWidth = false, childControlHeight = false;
    bool childForceExpandWidth = false, childForceExpandHeight = false;
    bool childScaleWidth = false, childScaleHeight = false;
    bool reverseArrangement = false;

    LayoutSizes CalculateLayoutInput(int axis) const override;
    void SetLayoutAlongAxis(int axis) override;

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

private:
    // A child's sizes as this group sees them on an axis, its scale not yet applied.
    LayoutSizes ChildSizes(const RectTransform& child, int axis) const;
    float ChildScale(const RectTransform& child, int axis) const;
    bool Along(int axis) const { return (axis == 1) == vertical_; }

    bool vertical_;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    GH_TYPE_BODY(HorizontalLayoutGroup)

public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    GH_TYPE_BODY(VerticalLayoutGroup)

public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

}  // namespace engine
