#include "host/ui/UIInfiniteScroller.h"

#include "engine/core/Engine.h"

namespace host {

GH_TYPE(UIInfiniteScroller, "UIInfiniteScroller") {
    t.Base<engine::Behaviour>().Component();
    t.Method("Play", &UIInfiniteScroller::Play);
    t.Method("Stop", &UIInfiniteScroller::Stop);
    t.Field("speed", &UIInfiniteScroller::speed);
}

void UIInfiniteScroller::Start() {
    mRect = GetNode()->GetComponent<engine::RectTransform>();
    if (mRect) mSize = mRect->sizeDelta;
}

void UIInfiniteScroller::Update() {
    engine::RectTransform* rect = mRect.Get();
    if (!rect) return;
    float dt = GetEngine().deltaTime;
    engine::Vector2 p = rect->anchoredPosition;
    float x = p.x - speed.x * dt, y = p.y + speed.y * dt;
    if (x < -mSize.x) x += mSize.x;
    if (y < -mSize.y) y += mSize.y;
    rect->anchoredPosition = {x, y};
}

}  // namespace host
