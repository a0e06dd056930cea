#include "host/ui/UILayoutHorizontal.h"

#include <cmath>

#include "engine/core/Node.h"

namespace host {

GH_TYPE(UILayoutHorizontal, "UILayoutHorizontal") {
    t.Base<UILayout>().Component();
    t.Field("spacing", &UILayoutHorizontal::spacing);
    t.Field("cellWidth", &UILayoutHorizontal::cellWidth);
}

void UILayoutHorizontal::Start() {
    SetupAxis(false, {0, 0.5f});
    UILayout::Start();
}

int UILayoutHorizontal::CalculateChindrenCount() {
    return static_cast<int>(std::ceil(ViewportSize().x / Step())) + 1;
}

int UILayoutHorizontal::CalculateIndex(engine::Vector2 pos) {
    return std::abs(static_cast<int>(std::trunc(pos.x / Step())));
}

float UILayoutHorizontal::CalculateExtents() {
    return Step() * 0.5f * static_cast<float>(ChildCount());
}

void UILayoutHorizontal::CalculateBounds() {
    if (!mContent) return;
    mContent->SetSizeWithCurrentAnchors(
        true, Step() * static_cast<float>(mDataCount) + padding.left + padding.right - spacing);
}

void UILayoutHorizontal::UpdateContent() {
    engine::Vector2 c = CalculateCenter();
    float e = CalculateExtents(), s = Step();
    for (auto& child : mChildren) {
        engine::RectTransform* item = child.Get();
        if (!item) continue;
        engine::Vector2 pos = item->anchoredPosition;
        float d = pos.x - c.x + s / 2;
        if (d < -e) {
            pos.x += 2 * e;
            if (!(pos.x < s * static_cast<float>(mDataCount))) continue;
        } else if (d > e) {
            pos.x -= 2 * e;
            if (pos.x < 0) continue;
        } else {
            continue;
        }
        item->anchoredPosition = pos;
        UpdateItem(item, CalculateIndex(pos));
    }
}

void UILayoutHorizontal::ResetContent() {
    for (int i = 0; i < ChildCount(); ++i) {
        engine::RectTransform* item = mChildren[i].Get();
        if (!item) continue;
        Place(item,
              {Step() * static_cast<float>(i) + padding.left, -static_cast<float>(padding.top)});
        UpdateItem(item, i);
    }
    ResetScrollPosition();
}

void UILayoutHorizontal::RefreshContent() {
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
