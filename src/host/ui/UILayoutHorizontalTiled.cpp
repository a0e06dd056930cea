#include "host/ui/UILayoutHorizontalTiled.h"

#include <cmath>

#include "engine/core/Node.h"

namespace host {

GH_TYPE(UILayoutHorizontalTiled, "UILayoutHorizontalTiled") {
    t.Base<UILayout>().Component();
    t.Field("spacing", &UILayoutHorizontalTiled::spacing);
    t.Field("cellWidth", &UILayoutHorizontalTiled::cellWidth);
    t.Field("cellHeight", &UILayoutHorizontalTiled::cellHeight);
    t.Field("rowLimit", &UILayoutHorizontalTiled::rowLimit);
}

void UILayoutHorizontalTiled::Start() {
    SetupAxis(false, {0, 1});
    UILayout::Start();
}

int UILayoutHorizontalTiled::CalculateChindrenCount() {
    return Limit() * (static_cast<int>(std::ceil(ViewportSize().x / StepX())) + 1);
}

int UILayoutHorizontalTiled::CalculateIndex(engine::Vector2 pos) {
    return std::abs(static_cast<int>(std::trunc(pos.y / StepY()))) +
           static_cast<int>(std::trunc(pos.x / StepX())) * Limit();
}

float UILayoutHorizontalTiled::CalculateExtents() {
    return StepX() * 0.5f * static_cast<float>(ChildCount() / Limit());
}

void UILayoutHorizontalTiled::CalculateBounds() {
    if (!mContent) return;
    mContent->SetSizeWithCurrentAnchors(
        true, StepX() * static_cast<float>(Lines()) + padding.left + padding.right - spacing.x);
    mContent->SetSizeWithCurrentAnchors(
        false, StepY() * static_cast<float>(Limit()) + padding.top + padding.bottom - spacing.y);
}

bool UILayoutHorizontalTiled::Wrap(engine::RectTransform* item, bool bind) {
    engine::Vector2 c = CalculateCenter();
    float e = CalculateExtents();
    engine::Vector2 pos = item->anchoredPosition;
    float d = pos.x - c.x + StepX() / 2;
    if (d < -e) {
        pos.x += 2 * e;
        if (!(pos.x < StepX() * static_cast<float>(Lines())) || CalculateIndex(pos) >= mDataCount)
            return false;
    } else if (d > e) {
        pos.x -= 2 * e;
        if (pos.x < 0) return false;
    } else {
        return false;
    }
    item->anchoredPosition = pos;
    if (bind) UpdateItem(item, CalculateIndex(pos));
    return true;
}

void UILayoutHorizontalTiled::UpdateContent() {
    for (auto& child : mChildren)
        if (child) Wrap(child.Get(), true);
}

void UILayoutHorizontalTiled::ResetContent() {
    for (int i = 0; i < ChildCount(); ++i) {
        engine::RectTransform* item = mChildren[i].Get();
        if (!item) continue;
        Place(item, {StepX() * static_cast<float>(i / Limit()) + padding.left,
                     -StepY() * static_cast<float>(i % Limit()) - padding.top});
        UpdateItem(item, i);
    }
    ResetScrollPosition();
}

void UILayoutHorizontalTiled::RefreshContent() {
    for (auto& child : mChildren)
        if (child) Wrap(child.Get(), false);
    float e = CalculateExtents();
    for (auto& child : mChildren) {
        engine::RectTransform* item = child.Get();
        if (!item) continue;
        int index = CalculateIndex(item->anchoredPosition);
        if (index >= mDataCount && item->GetNode()->GetActiveSelf()) {
            item->anchoredPosition.x -= 2 * e;
            index = CalculateIndex(item->anchoredPosition);
        }
        UpdateItem(item, index);
    }
}

}  // namespace host
