#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Engine.h"

namespace engine {

GH_TYPE(ScrollRect, "ScrollRect") {
    t.Namespace("engine");
    t.Base<Behaviour>().Component();
    t.Field("horizontal", &ScrollRect::horizontal);
    t.Field("vertical", &ScrollRect::vertical);
    t.Field("movementType", &ScrollRect::movementType);
    t.Field("elasticity", &ScrollRect::elasticity);
    t.Field("inertia", &ScrollRect::inertia);
    t.Field("decelerationRate", &ScrollRect::decelerationRate);
    t.Field("velocity", &ScrollRect::velocity);
    t.Field("scrollSensitivity", &ScrollRect::scrollSensitivity);
    t.Field("horizontalScrollbarVisibility", &ScrollRect::horizontalScrollbarVisibility);
    t.Field("verticalScrollbarVisibility", &ScrollRect::verticalScrollbarVisibility);
    t.Property("horizontalScrollbar", &ScrollRect::GetHorizontalScrollbar,
               &ScrollRect::SetHorizontalScrollbar);
    t.Property("verticalScrollbar", &ScrollRect::GetVerticalScrollbar,
               &ScrollRect::SetVerticalScrollbar);
    t.Property("content", &ScrollRect::GetContent,
               static_cast<void (ScrollRect::*)(const Value&)>(&ScrollRect::SetContent));
    t.Property("viewport", &ScrollRect::GetViewport, &ScrollRect::SetViewport);
    t.Property("normalizedPosition", &ScrollRect::GetNormalizedPosition,
               &ScrollRect::SetNormalizedPosition);
    t.Property("verticalNormalizedPosition", &ScrollRect::GetVerticalNormalizedPosition,
               &ScrollRect::SetVerticalNormalizedPosition);
    t.Property("horizontalNormalizedPosition", &ScrollRect::GetHorizontalNormalizedPosition,
               &ScrollRect::SetHorizontalNormalizedPosition);
    t.Method("StopMovement", &ScrollRect::StopMovement);
    t.Method("OnBeginDrag", &ScrollRect::OnBeginDrag);
    t.Method("OnDrag", &ScrollRect::OnDrag);
    t.Method("OnEndDrag", &ScrollRect::OnEndDrag);
    t.Method("OnScroll", &ScrollRect::OnScroll);
}

namespace {

float RubberDelta(float overStretching, float viewSize) {
    return (1 - 1 / (std::abs(overStretching) * 0.55f / viewSize + 1)) * viewSize *
           (overStretching < 0 ? -1.0f : 1.0f);
}

// A critically damped spring that reaches `target` in about `smoothTime` seconds.
float SmoothDamp(float current, float target, float& speed, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime, x = omega * dt;
    float exp = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (speed + omega * change) * dt;
    speed = (speed - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    if ((target - current > 0) == (output > target)) {
        output = target;
        speed = dt > 0 ? (output - target) / dt : 0;
    }
    return output;
}

}  // namespace

RectTransform* ScrollRect::GetViewport() const {
    RectTransform* v = viewport_.Get(GetNode());
    return v ? v : GetNode()->GetComponent<RectTransform>();
}

Vector2 ScrollRect::LocalPointer(Vector2 screen) const {
    Vector3 p =
        RectTransform::InverseTransformPoint(GetViewport()->GetNode(), {screen.x, screen.y, 0});
    return {p.x, p.y};
}

ScrollRect::Bounds ScrollRect::ViewBounds() const {
    Rect r = GetViewport()->GetRect();
    return {{r.x, r.y}, {r.x + r.width, r.y + r.height}};
}

ScrollRect::Bounds ScrollRect::ContentBounds(bool raw) const {
    RectTransform* content = GetContent();
    if (!content) return {};
    Node* view = GetViewport()->GetNode();
    auto corners = content->GetWorldCorners();
    Vector3 a = RectTransform::InverseTransformPoint(view, corners[0]);
    Vector3 b = RectTransform::InverseTransformPoint(view, corners[2]);
    Bounds bounds{{a.x, a.y}, {b.x, b.y}};
    if (raw) return bounds;
    // Content smaller than the view behaves as if it were the view's size around its pivot.
    Bounds view_ = ViewBounds();
    for (int axis = 0; axis < 2; ++axis) {
        float& lo = axis ? bounds.min.y : bounds.min.x;
        float& hi = axis ? bounds.max.y : bounds.max.x;
        float viewSize = axis ? view_.max.y - view_.min.y : view_.max.x - view_.min.x;
        float pivot = axis ? content->pivot.y : content->pivot.x;
        float extra = viewSize - (hi - lo);
        if (extra > 0) {
            lo -= extra * pivot;
            hi += extra * (1 - pivot);
        }
    }
    return bounds;
}

Vector2 ScrollRect::CalculateOffset(Vector2 delta) {
    if (movementType == Unrestricted) return {};
    Bounds view = ViewBounds(), content = ContentBounds();
    Vector2 offset;
    auto axisOffset = [](float lo, float hi, float viewLo, float viewHi, bool bottomFirst) {
        if (bottomFirst) {
            if (hi < viewHi) return viewHi - hi;
            if (lo > viewLo) return viewLo - lo;
        } else {
            if (lo > viewLo) return viewLo - lo;
            if (hi < viewHi) return viewHi - hi;
        }
        return 0.0f;
    };
    if (horizontal)
        offset.x = axisOffset(content.min.x + delta.x, content.max.x + delta.x, view.min.x,
                              view.max.x, false);
    if (vertical)
        offset.y = axisOffset(content.min.y + delta.y, content.max.y + delta.y, view.min.y,
                              view.max.y, true);
    return offset;
}

void ScrollRect::SetContentPosition(Vector2 position) {
    RectTransform* content = GetContent();
    if (!content) return;
    if (!horizontal) position.x = content->anchoredPosition.x;
    if (!vertical) position.y = content->anchoredPosition.y;
    content->anchoredPosition = position;
}

void ScrollRect::OnBeginDrag(PointerEventData* e) {
    if (!IsActiveAndEnabled() || !GetContent()) return;
    velocity = {};
    dragging_ = true;
    pointerStart = LocalPointer(e->position);
    contentStart = GetContent()->anchoredPosition;
}

void ScrollRect::OnDrag(PointerEventData* e) {
    if (!dragging_ || !IsActiveAndEnabled() || !GetContent()) return;
    Vector2 position = contentStart + (LocalPointer(e->position) - pointerStart);
    Vector2 offset = CalculateOffset(position - GetContent()->anchoredPosition);
    position = position + offset;
    if (movementType == Elastic) {
        Bounds view = ViewBounds();
        if (offset.x != 0) position.x -= RubberDelta(offset.x, view.max.x - view.min.x);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, view.max.y - view.min.y);
    }
    SetContentPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData*) {
    dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData* e) {
    RectTransform* content = GetContent();
    if (!IsActiveAndEnabled() || !content) return;
    Vector2 delta = e->scrollDelta;
    // Turning the wheel away shows what is above, so the content moves down.
    delta.y = -delta.y;
    // A view that scrolls one way only takes either wheel.
    if (vertical && !horizontal) {
        if (std::abs(delta.x) > std::abs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    } else if (horizontal && !vertical) {
        if (std::abs(delta.y) > std::abs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    Vector2 position = content->anchoredPosition + delta * scrollSensitivity;
    if (movementType == Clamped)
        position = position + CalculateOffset(position - content->anchoredPosition);
    SetContentPosition(position);
}

// Linked at the next late update: a template names bars that are built after the view.
void ScrollRect::SetHorizontalScrollbar(const Value& v) {
    bars_[0].ref.Set(v);
}

void ScrollRect::SetVerticalScrollbar(const Value& v) {
    bars_[1].ref.Set(v);
}

void ScrollRect::LinkBars() {
    if (!GetNode()) return;
    for (int axis = 0; axis < 2; ++axis) {
        BarLink& link = bars_[axis];
        Scrollbar* bar = link.ref.Get(GetNode());
        if (bar == link.hooked.Get()) continue;
        if (Scrollbar* old = link.hooked.Get()) old->onValueChanged.RemoveListener(link.listener);
        link.hooked = bar;
        link.listener = 0;
        if (!bar) continue;
        Ref<ScrollRect> self(this);
        link.listener = bar->onValueChanged.AddListener([self, axis](float value) {
            if (ScrollRect* s = self.Get()) s->FromBar(axis, value);
        });
    }
}

void ScrollRect::OnDestroy() {
    for (BarLink& link : bars_)
        if (Scrollbar* bar = link.hooked.Get()) bar->onValueChanged.RemoveListener(link.listener);
}

void ScrollRect::FromBar(int axis, float value) {
    if (updatingBars_ || !IsActiveAndEnabled()) return;
    if (axis == 0)
        SetHorizontalNormalizedPosition(value);
    else
        SetVerticalNormalizedPosition(value);
}

void ScrollRect::UpdateBars() {
    RectTransform* content = GetContent();
    if (!content) return;
    Bounds view = ViewBounds(), padded = ContentBounds(), raw = ContentBounds(true);
    Vector2 offset = CalculateOffset({});
    Vector2 normalized = GetNormalizedPosition();
    for (int axis = 0; axis < 2; ++axis) {
        Scrollbar* bar = bars_[axis].hooked.Get();
        if (!bar) continue;
        auto along = [axis](Vector2 v) { return axis ? v.y : v.x; };
        float viewSize = along(view.max) - along(view.min);
        float contentSize = along(padded.max) - along(padded.min);
        int visibility = axis ? verticalScrollbarVisibility : horizontalScrollbarVisibility;
        if (visibility == AutoHide) {
            bool needed = along(raw.max) - along(raw.min) > viewSize + 0.01f;
            if (bar->GetNode()->GetActiveSelf() != needed) bar->GetNode()->SetActive(needed);
        }
        updatingBars_ = true;
        // Pulled past an edge, the bar shrinks by the stretch, as the view shows less content.
        bar->SetSize(contentSize > 0 ? (viewSize - std::abs(along(offset))) / contentSize : 1);
        bar->SetValue(along(normalized));
        updatingBars_ = false;
    }
}

void ScrollRect::LateUpdate() {
    LinkBars();
    RectTransform* content = GetContent();
    if (!content) return;
    float dt = GetEngine().unscaledDeltaTime;
    Vector2 offset = CalculateOffset({});
    if (!dragging_ && (offset.x != 0 || offset.y != 0 || velocity.x != 0 || velocity.y != 0)) {
        Vector2 position = content->anchoredPosition;
        for (int axis = 0; axis < 2; ++axis) {
            float& pos = axis ? position.y : position.x;
            float& speed = axis ? velocity.y : velocity.x;
            float off = axis ? offset.y : offset.x;
            if (movementType == Elastic && off != 0) {
                pos = SmoothDamp(pos, pos + off, speed, elasticity, dt);
                if (std::abs(speed) < 1) speed = 0;
            } else if (inertia) {
                speed *= std::pow(decelerationRate, dt);
                if (std::abs(speed) < 1) speed = 0;
                pos += speed * dt;
            } else {
                speed = 0;
            }
        }
        if (movementType == Clamped)
            position = position + CalculateOffset(position - content->anchoredPosition);
        SetContentPosition(position);
    }
    if (dragging_ && inertia && dt > 0) {
        Vector2 now = (content->anchoredPosition - prevPosition) * (1 / dt);
        velocity = velocity + (now - velocity) * std::min(1.0f, dt * 10);
    }
    Bounds view = ViewBounds(), bounds = ContentBounds();
    if (!havePrev_ || !(view == prevView) || !(bounds == prevContent) ||
        !(content->anchoredPosition == prevPosition)) {
        bool announce = havePrev_;
        havePrev_ = true;
        prevView = view;
        prevContent = bounds;
        prevPosition = content->anchoredPosition;
        if (announce) onValueChanged.Invoke(GetNormalizedPosition());
    }
    UpdateBars();
}

Vector2 ScrollRect::GetNormalizedPosition() const {
    Bounds view = ViewBounds(), content = ContentBounds();
    auto axis = [](float lo, float hi, float viewLo, float viewHi) {
        float room = (hi - lo) - (viewHi - viewLo);
        if (room <= 0) return viewLo > lo ? 1.0f : 0.0f;
        return (viewLo - lo) / room;
    };
    return {axis(content.min.x, content.max.x, view.min.x, view.max.x),
            axis(content.min.y, content.max.y, view.min.y, view.max.y)};
}

void ScrollRect::SetNormalizedPosition(Vector2 value) {
    SetHorizontalNormalizedPosition(value.x);
    SetVerticalNormalizedPosition(value.y);
}

void ScrollRect::SetVerticalNormalizedPosition(float v) {
    RectTransform* content = GetContent();
    if (!content) return;
    Bounds view = ViewBounds(), bounds = ContentBounds();
    float room = (bounds.max.y - bounds.min.y) - (view.max.y - view.min.y);
    float wantedMin = view.min.y - v * room;
    content->anchoredPosition.y += wantedMin - bounds.min.y;
}

void ScrollRect::SetHorizontalNormalizedPosition(float v) {
    RectTransform* content = GetContent();
    if (!content) return;
    Bounds view = ViewBounds(), bounds = ContentBounds();
    float room = (bounds.max.x - bounds.min.x) - (view.max.x - view.min.x);
    float wantedMin = view.min.x - v * room;
    content->anchoredPosition.x += wantedMin - bounds.min.x;
}

}  // namespace engine
