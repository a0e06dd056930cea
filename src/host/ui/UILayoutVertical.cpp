#include "host/ui/UILayoutVertical.h"

#include <cmath>

#include "engine/core/Node.h"

namespace host {

GH_TYPE(UILayoutVertical, "UILayoutVertical") {
    t.Base<UILayout>().Component();
    t.Field("spacing", &UILayoutVertical::spacing);
    t.Field("cellHeight", &UILayoutVertical::cellHeight);
}

void UILayoutVertical::Start() {
    SetupAxis(true, {0.5f, 1});
    UILayout::Start();
}

int UILayoutVertical::CalculateChindrenCount() {
    return static_cast<int>(std::ceil(ViewportSize().y / Step())) + 1;
}

int UILayoutVertical::CalculateIndex(engine::Vector2 pos) {
    return std::abs(static_cast<int>(std::trunc(pos.y / Step())));
}

float UILayoutVertical::CalculateExtents() {
    return Step() * 0.5f * static_cast<float>(ChildCount());
}

void UILayoutVertical::CalculateBounds() {
    if (!mContent) return;
    mContent->SetSizeWithCurrentAnchors(
        false, Step() * static_cast<float>(mDataCount) + padding.top + padding.bottom - spacing);
}

void UILayoutVertical::UpdateContent() {
    engine::Vector2 c = CalculateCenter();
    float e = CalculateExtents(), s = Step();
    for (auto& child : mChildren) {
        engine::RectTransform* item = child.Get();
        if (!item) continue;
        engine::Vector2 pos = item->anchoredPosition;
        float d = pos.y - c.y - s / 2;
        if (d < -e) {
            pos.y += 2 * e;
            if (pos.y > 0) continue;
        } else if (d > e) {
            pos.y -= 2 * e;
            if (!(pos.y > -s * static_cast<float>(mDataCount))) continue;
        } else {
            continue;
        }
        item->anchoredPosition = pos;
        UpdateItem(item, CalculateIndex(pos));
    }
}

void UILayoutVertical::ResetContent() {
    for (int i = 0; i < ChildCount(); ++i) {
        engine::RectTransform* item = mChildren[i].Get();
        if (!item) continue;
        Place(item,
              {static_cast<float>(padding.left), -Step() * static_cast<float>(i) - padding.top});
        UpdateItem(item, i);
    }
    ResetScrollPosition();
}

void UILayoutVertical::RefreshContent() {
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
