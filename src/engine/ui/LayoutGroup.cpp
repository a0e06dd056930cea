#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"
#include "engine/ui/Text.h"

namespace engine {

GH_TYPE(LayoutElement, "LayoutElement") {
    t.Namespace("engine");
    t.Base<Behaviour>().Component();
    t.Field("ignoreLayout", &LayoutElement::ignoreLayout);
    t.Field("minWidth", &LayoutElement::minWidth);
    t.Field("minHeight", &LayoutElement::minHeight);
    t.Field("preferredWidth", &LayoutElement::preferredWidth);
    t.Field("preferredHeight", &LayoutElement::preferredHeight);
    t.Field("flexibleWidth", &LayoutElement::flexibleWidth);
    t.Field("flexibleHeight", &LayoutElement::flexibleHeight);
}

GH_TYPE(LayoutGroup, "LayoutGroup") {
    t.Namespace("engine");
    t.Base<Behaviour>();
    t.Field("padding", &LayoutGroup::padding);
    t.Field("spacing", &LayoutGroup::spacing);
    t.Field("childAlignment", &LayoutGroup::childAlignment);
    t.Field("childControlWidth", &LayoutGroup::childControlWidth);
    t.Field("childControlHeight", &LayoutGroup::childControlHeight);
    t.Field("childForceExpandWidth", &LayoutGroup::childForceExpandWidth);
    t.Field("childForceExpandHeight", &LayoutGroup::childForceExpandHeight);
    t.Method("SetLayout", &LayoutGroup::SetLayout);
}

GH_TYPE(HorizontalOrVerticalLayoutGroup, "HorizontalOrVerticalLayoutGroup") {
    t.Namespace("engine");
    t.Base<LayoutGroup>();
}

GH_TYPE(HorizontalLayoutGroup, "HorizontalLayoutGroup") {
    t.Namespace("engine");
    t.Base<HorizontalOrVerticalLayoutGroup>().Component();
}

GH_TYPE(VerticalLayoutGroup, "VerticalLayoutGroup") {
    t.Namespace("engine");
    t.Base<HorizontalOrVerticalLayoutGroup>().Component();
}

GH_TYPE(GridLayoutGroup, "GridLayoutGroup") {
    t.Namespace("engine");
    t.Base<LayoutGroup>().Component();
    t.Field("cellSize", &GridLayoutGroup::cellSize);
    t.Field("cellSpacing", &GridLayoutGroup::cellSpacing);
    t.Field("startAxis", &GridLayoutGroup::startAxis);
    t.Field("constraintCount", &GridLayoutGroup::constraintCount);
}

GH_TYPE(ContentSizeFitter, "ContentSizeFitter") {
    t.Namespace("engine");
    t.Base<Behaviour>().Component();
    t.Field("horizontalFit", &ContentSizeFitter::horizontalFit);
    t.Field("verticalFit", &ContentSizeFitter::verticalFit);
    t.Method("SetLayoutSize", &ContentSizeFitter::SetLayoutSize);
}

Vector2 LayoutElement::PreferredSize(const RectTransform& child) {
    Vector2 size = child.GetSize();
    if (auto* e = child.GetNode()->GetComponent<LayoutElement>(); e && e->GetEnabled()) {
        if (e->preferredWidth >= 0) size.x = e->preferredWidth;
        if (e->preferredHeight >= 0) size.y = e->preferredHeight;
        size.x = std::max(size.x, e->minWidth);
        size.y = std::max(size.y, e->minHeight);
    }
    return size;
}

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

void LayoutGroup::PlaceChild(RectTransform& child, float x, float y, Vector2 size) {
    child.anchorMin = child.anchorMax = {0, 1};
    child.sizeDelta = size;
    child.anchoredPosition = {x + size.x * child.pivot.x, -y - size.y * (1 - child.pivot.y)};
}

void LayoutGroup::SetLayout() {
    auto* rect = GetNode()->GetComponent<RectTransform>();
    if (!rect) return;
    Vector2 size = rect->GetSize();
    Rect inner{static_cast<float>(padding.left), static_cast<float>(padding.top),
               size.x - padding.left - padding.right, size.y - padding.top - padding.bottom};
    auto children = LaidOutChildren();
    if (!children.empty()) Arrange(children, inner);
}

namespace {

// Where a block of `used` units starts in `space` for an alignment step 0 (start), 1
// (middle) or 2 (end).
float Align(float space, float used, int step) {
    return std::max(0.0f, space - used) * 0.5f * static_cast<float>(step);
}

}  // namespace

Vector2 HorizontalOrVerticalLayoutGroup::PreferredSize() const {
    float along = 0, across = 0;
    auto children = LaidOutChildren();
    // A size the group does not control is the child's own, as placing it uses.
    bool controlX = childControlWidth, controlY = childControlHeight;
    for (RectTransform* c : children) {
        Vector2 wish = LayoutElement::PreferredSize(*c), own = c->GetSize();
        Vector2 s{controlX ? wish.x : own.x, controlY ? wish.y : own.y};
        along += vertical_ ? s.y : s.x;
        across = std::max(across, vertical_ ? s.x : s.y);
    }
    if (!children.empty()) along += spacing * static_cast<float>(children.size() - 1);
    float padAlong = vertical_ ? padding.top + padding.bottom : padding.left + padding.right;
    float padAcross = vertical_ ? padding.left + padding.right : padding.top + padding.bottom;
    return vertical_ ? Vector2{across + padAcross, along + padAlong}
                     : Vector2{along + padAlong, across + padAcross};
}

void HorizontalOrVerticalLayoutGroup::Arrange(std::vector<RectTransform*>& children, Rect inner) {
    bool controlAlong = vertical_ ? childControlHeight : childControlWidth;
    bool controlAcross = vertical_ ? childControlWidth : childControlHeight;
    bool expandAlong = vertical_ ? childForceExpandHeight : childForceExpandWidth;
    bool expandAcross = vertical_ ? childForceExpandWidth : childForceExpandHeight;
    float spaceAlong = vertical_ ? inner.height : inner.width;
    float spaceAcross = vertical_ ? inner.width : inner.height;

    std::vector<Vector2> sizes;
    float used = spacing * static_cast<float>(children.size() - 1);
    for (RectTransform* c : children) {
        Vector2 s = controlAlong || controlAcross ? LayoutElement::PreferredSize(*c) : c->GetSize();
        if (!controlAlong) (vertical_ ? s.y : s.x) = vertical_ ? c->GetSize().y : c->GetSize().x;
        if (!controlAcross) (vertical_ ? s.x : s.y) = vertical_ ? c->GetSize().x : c->GetSize().y;
        if (controlAcross && expandAcross) (vertical_ ? s.x : s.y) = spaceAcross;
        sizes.push_back(s);
        used += vertical_ ? s.y : s.x;
    }
    float extra = std::max(0.0f, spaceAlong - used);
    if (controlAlong && expandAlong && extra > 0) {
        for (Vector2& s : sizes) (vertical_ ? s.y : s.x) += extra / static_cast<float>(sizes.size());
        used = spaceAlong;
    }
    int column = childAlignment % 3, row = childAlignment / 3;
    float pos = Align(spaceAlong, used, vertical_ ? row : column);
    for (size_t i = 0; i < children.size(); ++i) {
        Vector2 s = sizes[i];
        float across = Align(spaceAcross, vertical_ ? s.x : s.y, vertical_ ? column : row);
        float x = inner.x + (vertical_ ? across : pos);
        float y = inner.y + (vertical_ ? pos : across);
        PlaceChild(*children[i], x, y, s);
        pos += (vertical_ ? s.y : s.x) + spacing;
    }
}

int GridLayoutGroup::PerLine(float space) const {
    if (constraintCount > 0) return constraintCount;
    float cell = startAxis == 0 ? cellSize.x + cellSpacing.x : cellSize.y + cellSpacing.y;
    float room = space + (startAxis == 0 ? cellSpacing.x : cellSpacing.y);
    return std::max(1, cell > 0 ? static_cast<int>(std::floor(room / cell)) : 1);
}

Vector2 GridLayoutGroup::PreferredSize() const {
    auto* rect = GetNode()->GetComponent<RectTransform>();
    float space = rect ? (startAxis == 0 ? rect->GetSize().x - padding.left - padding.right
                                         : rect->GetSize().y - padding.top - padding.bottom)
                       : 0;
    int n = static_cast<int>(LaidOutChildren().size());
    int perLine = PerLine(space);
    int lines = n == 0 ? 0 : (n + perLine - 1) / perLine;
    int cols = startAxis == 0 ? std::min(n, perLine) : lines;
    int rows = startAxis == 0 ? lines : std::min(n, perLine);
    auto extent = [](int count, float cell, float gap) {
        return count > 0 ? count * cell + (count - 1) * gap : 0.0f;
    };
    return {extent(cols, cellSize.x, cellSpacing.x) + padding.left + padding.right,
            extent(rows, cellSize.y, cellSpacing.y) + padding.top + padding.bottom};
}

void GridLayoutGroup::Arrange(std::vector<RectTransform*>& children, Rect inner) {
    int perLine = PerLine(startAxis == 0 ? inner.width : inner.height);
    for (size_t i = 0; i < children.size(); ++i) {
        int line = static_cast<int>(i) / perLine, at = static_cast<int>(i) % perLine;
        int col = startAxis == 0 ? at : line, row = startAxis == 0 ? line : at;
        PlaceChild(*children[i], inner.x + col * (cellSize.x + cellSpacing.x),
                   inner.y + row * (cellSize.y + cellSpacing.y), cellSize);
    }
}

void ContentSizeFitter::SetLayoutSize() {
    auto* rect = GetNode()->GetComponent<RectTransform>();
    if (!rect || (horizontalFit == Unconstrained && verticalFit == Unconstrained)) return;
    Vector2 want = rect->GetSize();
    if (auto* group = GetNode()->GetComponent<LayoutGroup>(); group && group->GetEnabled())
        want = group->PreferredSize();
    else if (auto* text = GetNode()->GetComponent<Text>())
        want = text->GetPreferredSize();
    if (horizontalFit != Unconstrained) rect->SetSizeWithCurrentAnchors(true, want.x);
    if (verticalFit != Unconstrained) rect->SetSizeWithCurrentAnchors(false, want.y);
}

}  // namespace engine
