#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// What a child asks of the layout that places it: to be left out, or its sizes (negative:
// no wish, the child's own size counts).
class LayoutElement : public Behaviour {
    GH_TYPE_BODY(LayoutElement)

public:
    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;

    // The preferred size of a child: its element's wishes (at least the minimum), else its
    // own size.
    static Vector2 PreferredSize(const RectTransform& child);
};

// Places the active children of its node (those not ignoring layout) in its rectangle,
// inside the padding, once per frame before drawing. Children are anchored to the top-left
// corner; childAlignment (0..8, row-major from the upper left) places the block of children
// in the space left over. Controlled sizes take each child's preferred size, and forced
// expansion shares the space left among them.
class LayoutGroup : public Behaviour {
    GH_TYPE_BODY(LayoutGroup)

public:
    RectOffset padding;
    float spacing = 0;
    int childAlignment = 0;
    bool childControlWidth = false, childControlHeight = false;
    bool childForceExpandWidth = false, childForceExpandHeight = false;

    // Places the children now.
    void SetLayout();
    // The size the children need, padding included: what a content-size fitter takes.
    virtual Vector2 PreferredSize() const = 0;

protected:
    void LateUpdate() override { SetLayout(); }
    virtual void Arrange(std::vector<RectTransform*>& children, Rect inner) = 0;
    std::vector<RectTransform*> LaidOutChildren() const;
    // Puts a child's top-left corner at (x, y) below the top-left of the parent, at size.
    static void PlaceChild(RectTransform& child, float x, float y, Vector2 size);
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
    GH_TYPE_BODY(HorizontalOrVerticalLayoutGroup)

public:
    Vector2 PreferredSize() const override;

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}
    void Arrange(std::vector<RectTransform*>& children, Rect inner) override;

private:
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

// Cells of one size in rows (or columns, with startAxis 1), `constraintCount` of them a row
// when set, else as many as fit.
class GridLayoutGroup : public LayoutGroup {
    GH_TYPE_BODY(GridLayoutGroup)

public:
    Vector2 cellSize{100, 100};
    Vector2 cellSpacing;
    int startAxis = 0;        // 0: fill rows first, 1: columns first
    int constraintCount = 0;  // 0: flexible
    Vector2 PreferredSize() const override;

protected:
    void Arrange(std::vector<RectTransform*>& children, Rect inner) override;

private:
    int PerLine(float space) const;
};

// Sizes its rectangle to what its layout group (or, without one, its text) prefers, on the
// axes asked: 0 unconstrained, 2 preferred size.
class ContentSizeFitter : public Behaviour {
    GH_TYPE_BODY(ContentSizeFitter)

public:
    enum FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };
    int horizontalFit = Unconstrained;
    int verticalFit = Unconstrained;
    void SetLayoutSize();

protected:
    void LateUpdate() override { SetLayoutSize(); }
};

}  // namespace engine
