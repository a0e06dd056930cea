#include "host/ui/UILayoutVerticalTiled.h"

#include <cmath>

#include "engine/core/Node.h"

namespace host {

GH_TYPE(UILayoutVerticalTiled, "UILayoutVerticalTiled") {
    t.Base<UILayout>().Component();
    t.Field("spacing", &UILayoutVerticalTiled::spacing);
    t.Field("cellWidth", &UILayoutVerticalTiled::cellWidth);
    t.Field("cellHeight", &UILayoutVerticalTiled::cellHeight);
    t.Field("columnLimit", &UILayoutVerticalTiled::columnLimit);
}

void UILayoutVerticalTiled::Start() {
    SetupAxis(true, {0, 1});
    UILayout::Start();
}

int UILayoutVerticalTiled::CalculateChindrenCount() {
    return Limit() * (static_cast<int>(std::ceil(ViewportSize().y / StepY())) + 1);
}

int UILayoutVerticalTiled::CalculateIndex(engine::Vector2 pos) {
    return static_cast<int>(std::trunc(pos.x / StepX())) +
           std::abs(static_cast<int>(std::trunc(pos.y / StepY()))) * Limit();
}

float UILayoutVerticalTiled::CalculateExtents() {
    return StepY() * 0.5f * static_cast<float>(ChildCount() / Limit());
}

void UILayoutVerticalTiled::CalculateBounds() {
    if (!mContent) return;
    mContent->SetSizeWithCurrentAnchors(
        true, StepX() * static_cast<float>(Limit()) + padding.left + padding.right - spacing.x);
    mContent->SetSizeWithCurrentAnchors(
        false, StepY() * static_cast<float>(Lines()) + padding.top + padding.bottom - spacing.y);
}

bool UILayoutVerticalTiled::Wrap(engine::RectTransform* item, bool bind) {
    engine::Vector2 c = CalculateCenter();
    // The pool holds whole rows, so this equals the table's extent.
    float e = StepY() * static_cast<float>(ChildCount()) * 0.5f / static_cast<float>(Limit());
    engine::Vector2 pos = item->anchoredPosition;
    float d = pos.y - c.y - StepY() / 2;
    if (d < -e) {
        pos.y += 2 * e;
        if (pos.y > 0) return false;
    } else if (d > e) {
        pos.y -= 2 * e;
        // Binding looks at where the renderer lands; the refresh's wrap pass at where it was.
        int index = CalculateIndex(bind ? pos : item->anchoredPosition);
        if (!(pos.y > -StepY() * static_cast<float>(Lines())) || index >= mDataCount) return false;
    } else {
        return false;
    }
    item->anchoredPosition = pos;
    if (bind) UpdateItem(item, CalculateIndex(pos));
    return true;
}

void UILayoutVerticalTiled::UpdateContent() {
    for (auto& child : mChildren)
        if (child) Wrap(child.Get(), true);
}

void UILayoutVerticalTiled::ResetContent() {
    for (int i = 0; i < ChildCount(); ++i) {
        engine::RectTransform* item = mChildren[i].Get();
        if (!item) continue;
        Place(item, {StepX() * static_cast<float>(i % Limit()) + padding.left,
                     -StepY() * static_cast<float>(i / Limit()) - padding.top});
        UpdateItem(item, i);
    }
    ResetScrollPosition();
}

void UILayoutVerticalTiled::RefreshContent() {
    for (auto& child : mChildren)
        if (child) Wrap(child.Get(), false);
    float e = CalculateExtents();
    for (auto& child : mChildren) {
        engine::RectTransform* item = child.Get();
        if (!item) continue;
        int index = CalculateIndex(item->anchoredPosition);
        if (index >= mDataCount && item->GetNode()->GetActiveSelf()) {
            item->anchoredPosition.y += 2 * e;
            index = CalculateIndex(item->anchoredPosition);
        }
        UpdateItem(item, index);
    }
}

}  // namespace host
