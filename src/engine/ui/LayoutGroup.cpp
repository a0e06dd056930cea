/*
 * Measures and places the children of a row or a column. CalculateLayoutInput folds the children's
 * sizes into what the group asks for, and SetLayoutAlongAxis turns the group's current rectangle
 * into child sizes and positions. Both use LaidOutChildren, ChildSizes and ChildScale, so
 * measuring and placing agree on which children count and how much. Nothing is kept between
 * passes: each call measures the children afresh.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>

#include "engine/core/Node.h"

namespace engine {

GH_TYPE(LayoutGroup, "LayoutGroup") {
    t.Namespace("engine");
    // Registered without Component(), like HorizontalOrVerticalLayoutGroup below: this class is
    // abstract and that one has a protected constructor, so only the row and the column can be
    // created.
    t.Base<Behaviour>();
    t.Field("padding", &LayoutGroup::padding);
    t.Field("childAlignment", &LayoutGroup::childAlignment);
    t.Method("SetLayout", &LayoutGroup::SetLayout);
    t.Property("minWidth", &LayoutGroup::GetMinWidth);
    t.Property("preferredWidth", &LayoutGroup::GetPreferredWidth);
    t.Property("flexibleWidth", &LayoutGroup::GetFlexibleWidth);
    t.Property("minHeight", &LayoutGroup::GetMinHeight);
    t.Property("preferredHeight", &LayoutGroup::GetPreferredHeight);
    t.Property("flexibleHeight", &LayoutGroup::GetFlexibleHeight);
}

GH_TYPE(HorizontalOrVerticalLayoutGroup, "HorizontalOrVerticalLayoutGroup") {
    t.Namespace("engine");
    t.Base<LayoutGroup>();
    t.Field("spacing", &HorizontalOrVerticalLayoutGroup::spacing);
    t.Field("childControlWidth", &HorizontalOrVerticalLayoutGroup::childControlWidth);
    t.Field("childControlHeight", &HorizontalOrVerticalLayoutGroup::childControlHeight);
    t.Field("childForceExpandWidth", &HorizontalOrVerticalLayoutGroup::childForceExpandWidth);
    t.Field("childForceExpandHeight", &HorizontalOrVerticalLayoutGroup::childForceExpandHeight);
    t.Field("childScaleWidth", &HorizontalOrVerticalLayoutGroup::childScaleWidth);
    t.Field("childScaleHeight", &HorizontalOrVerticalLayoutGroup::childScaleHeight);
    t.Field("reverseArrangement", &HorizontalOrVerticalLayoutGroup::reverseArrangement);
}

GH_TYPE(HorizontalLayoutGroup, "HorizontalLayoutGroup") {
    t.Namespace("engine");
    t.Base<HorizontalOrVerticalLayoutGroup>().Component();
}

GH_TYPE(VerticalLayoutGroup, "VerticalLayoutGroup") {
    t.Namespace("engine");
    t.Base<HorizontalOrVerticalLayoutGroup>().Component();
}

// Under a parent with an enabled group or fitter, that parent's pass reaches this node after
// sizing it. Starting here too would repeat the work, perhaps from a rectangle not yet up to date.
void LayoutGroup::LateUpdate() {
    if (!LayoutUtility::IsDrivenByParent(GetNode())) SetLayout();
}

void LayoutGroup::SetLayout() { LayoutUtility::Rebuild(GetNode()); }

Vector2 LayoutGroup::PreferredSize() const {
    return {CalculateLayoutInput(0).preferred, CalculateLayoutInput(1).preferred};
}

// Keeps the node's child order. A disabled LayoutElement does not exclude its child, whatever its
// ignoreLayout says. The pointers are borrowed from the child nodes, so use them within the pass
// and do not store them.
std::vector<RectTransform*> LayoutGroup::LaidOutChildren() const {
    std::vector<RectTransform*> out;
    for (const auto& child : GetNode()->Children()) {
        if (!child->GetActiveSelf() || child->IsDestroyed()) continue;
        auto* rect = child->GetComponent<RectTransform>();
        if (!rect) continue;
        if (auto* e = child->GetComponent<LayoutElement>(); e && e->GetEnabled() && e->ignoreLayout)
            continue;
        out.push_back(rect);
    }
    return out;
}

RectTransform* LayoutGroup::OwnRect() const { return GetNode()->GetComponent<RectTransform>(); }

float LayoutGroup::PaddingOn(int axis) const {
    return static_cast<float>(axis == 0 ? padding.left + padding.right : padding.top + padding.bottom);
}

// Gives 0, 0.5 or 1 for start, middle or end. A childAlignment of 5 is column 5 % 3 = 2, so 1
// (right), and row 5 / 3 = 1, so 0.5 (middle). The clamp holds values outside 0..8 to an edge.
float LayoutGroup::AlignmentOn(int axis) const {
    int step = axis == 0 ? childAlignment % 3 : childAlignment / 3;
    return static_cast<float>(std::clamp(step, 0, 2)) * 0.5f;
}

// In a width of 200 with padding 10 left and 20 right, a centred block of 100 leaves a surplus of
// 70 and starts at 10 + 35 = 45. A block of 250 makes the surplus -80 and starts at -30, so it
// sticks out of the padded area by 40 on both sides.
float LayoutGroup::StartOffset(int axis, float required) const {
    RectTransform* rect = OwnRect();
    float available = rect ? (axis == 0 ? rect->GetSize().x : rect->GetSize().y) : 0;
    float surplus = available - required - PaddingOn(axis);
    return static_cast<float>(axis == 0 ? padding.left : padding.top) + surplus * AlignmentOn(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size,
                                    float scale) {
    (axis == 0 ? child.sizeDelta.x : child.sizeDelta.y) = size;
    // The size has to be written first, because this overload reads sizeDelta to allow for the
    // pivot.
    SetChildAlongAxis(child, axis, pos, scale);
}

// Positions are kept at the pivot, so the distance from the edge to the pivot is added, times the
// scale because scaling happens around the pivot. y points up while pos counts down from the top,
// hence the signs: pos 20, height 40, pivot 0.5 and scale 1 give y = -20 - 20 = -40.
void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float scale) {
    if (axis == 0) {
        child.anchorMin.x = child.anchorMax.x = 0;
        child.anchoredPosition.x = pos + child.sizeDelta.x * child.pivot.x * scale;
    } else {
        child.anchorMin.y = child.anchorMax.y = 1;
        child.anchoredPosition.y = -pos - child.sizeDelta.y * (1 - child.pivot.y) * scale;
    }
}

LayoutSizes HorizontalOrVerticalLayoutGroup::ChildSizes(const RectTransform& child, int axis) const {
    bool control = axis == 0 ? childControlWidth : childControlHeight;
    bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    LayoutSizes s;
    if (control) {
        s = LayoutUtility::GetSizes(child, axis);
    } else {
        // Equal minimum and preferred sizes keep the child's slot from growing between the two;
        // only a flexible weight can widen it.
        s.min = s.preferred = axis == 0 ? child.sizeDelta.x : child.sizeDelta.y;
    }
    // Raises the weight without replacing it: 0 becomes 1, while a child asking for 3 keeps 3.
    if (expand) s.flexible = std::max(s.flexible, 1.0f);
    return s;
}

float HorizontalOrVerticalLayoutGroup::ChildScale(const RectTransform& child, int axis) const {
    if (!(axis == 0 ? childScaleWidth : childScaleHeight)) return 1;
    const Vector3& scale = child.GetNode()->localScale;
    return axis == 0 ? scale.x : scale.y;
}

// For widths with 10 of padding, spacing 5 and children of minimum 20 and 30, a row asks for 10 +
// 50 + 5 = 65, a column for 30 + 10 = 40. Without children the padding alone remains.
LayoutSizes HorizontalOrVerticalLayoutGroup::CalculateLayoutInput(int axis) const {
    float pad = PaddingOn(axis);
    LayoutSizes total{pad, pad, 0};
    auto children = LaidOutChildren();
    for (RectTransform* child : children) {
        LayoutSizes s = ChildSizes(*child, axis);
        float scale = ChildScale(*child, axis);
        s = {s.min * scale, s.preferred * scale, s.flexible * scale};
        if (Along(axis)) {
            total.min += s.min;
            total.preferred += s.preferred;
            total.flexible += s.flexible;
        } else {
            total.min = std::max(total.min, s.min + pad);
            total.preferred = std::max(total.preferred, s.preferred + pad);
            total.flexible = std::max(total.flexible, s.flexible);
        }
    }
    // The empty test also protects the subtraction: size() is unsigned, and 0 - 1 would wrap to a
    // huge count.
    if (Along(axis) && !children.empty()) {
        float gaps = spacing * static_cast<float>(children.size() - 1);
        total.min += gaps;
        total.preferred += gaps;
    }
    // SetLayoutAlongAxis divides by preferred minus minimum and needs that difference not to be
    // negative.
    total.preferred = std::max(total.preferred, total.min);
    return total;
}

// Reads the group's own size on this axis, so whatever sizes the group must have run before.
void HorizontalOrVerticalLayoutGroup::SetLayoutAlongAxis(int axis) {
    RectTransform* rect = OwnRect();
    auto children = LaidOutChildren();
    if (!rect || children.empty()) return;
    if (reverseArrangement) std::reverse(children.begin(), children.end());
    bool control = axis == 0 ? childControlWidth : childControlHeight;
    float size = axis == 0 ? rect->GetSize().x : rect->GetSize().y;
    float alignment = AlignmentOn(axis);

    if (!Along(axis)) {
        float inner = size - PaddingOn(axis);
        for (RectTransform* child : children) {
            LayoutSizes s = ChildSizes(*child, axis);
            float scale = ChildScale(*child, axis);
            // A minimum larger than the rectangle still wins: the child overflows.
            float most = s.flexible > 0 ? size : s.preferred;
            // With an inner size of 100, a minimum of 120 gives 120, a preferred size of 60
            // without flexibility gives 60, and a flexible child gets the full 100.
            float room = inner < s.min ? s.min : std::min(inner, most);
            float start = StartOffset(axis, room * scale);
            if (control) {
                SetChildAlongAxis(*child, axis, start, room, scale);
            } else {
                // The child keeps its size and is shifted inside its room: 40 wide in a room of
                // 100, centred, it moves by 30.
                float own = axis == 0 ? child->sizeDelta.x : child->sizeDelta.y;
                SetChildAlongAxis(*child, axis, start + (room - own) * alignment, scale);
            }
        }
        return;
    }

    LayoutSizes total = CalculateLayoutInput(axis);
    float pos = static_cast<float>(axis == 0 ? padding.left : padding.top);
    float perFlexible = 0;
    float surplus = size - total.preferred;
    if (surplus > 0) {
        // Without flexible weight the surplus shifts the whole block by childAlignment; otherwise
        // the children absorb it. StartOffset subtracts the padding itself, so it comes off the
        // total first.
        if (total.flexible == 0)
            pos = StartOffset(axis, total.preferred - PaddingOn(axis));
        else
            perFlexible = surplus / total.flexible;
    }
    // How far every child has moved from its minimum towards its preferred size.
    float towardsPreferred = 0;
    // A total minimum of 100 and preferred size of 300 in a size of 150 give 0.25, so a child of
    // 20 to 60 gets 30. Below the minimum this stays 0 and the children run past the rectangle.
    // The test avoids dividing by zero.
    if (total.min != total.preferred)
        towardsPreferred = std::clamp((size - total.min) / (total.preferred - total.min), 0.0f, 1.0f);

    for (RectTransform* child : children) {
        LayoutSizes s = ChildSizes(*child, axis);
        float scale = ChildScale(*child, axis);
        // A surplus of 90 over weights 1 and 2 adds 30 and 60. The sizes here are unscaled
        // although the totals were scaled; the scale is applied when the position advances, which
        // makes the slots add up.
        float childSize = s.min + (s.preferred - s.min) * towardsPreferred + s.flexible * perFlexible;
        if (control) {
            SetChildAlongAxis(*child, axis, pos, childSize, scale);
        } else {
            float own = axis == 0 ? child->sizeDelta.x : child->sizeDelta.y;
            SetChildAlongAxis(*child, axis, pos + (childSize - own) * alignment, scale);
        }
        // Advances by the slot, not by an uncontrolled child's own size, so such a child cannot
        // push its neighbours.
        pos += childSize * scale + spacing;
    }
}

}  // namespace engine
