#include "engine/ui/Scrollbar.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"

namespace engine {

GH_TYPE(Scrollbar, "Scrollbar") {
    t.Namespace("engine");
    t.Base<Selectable>().Component();
    t.Property("direction", &Scrollbar::GetDirection, &Scrollbar::SetDirection);
    t.Property("value", &Scrollbar::GetValue, &Scrollbar::SetValue);
    t.Property("size", &Scrollbar::GetSize, &Scrollbar::SetSize);
    t.Property("numberOfSteps", &Scrollbar::GetNumberOfSteps, &Scrollbar::SetNumberOfSteps);
    t.Property("handleRect", &Scrollbar::GetHandleRect, &Scrollbar::SetHandleRect);
    t.Method("SetValueWithoutNotify", &Scrollbar::SetValueWithoutNotify);
}

namespace {
float Along(Vector2 v, int axis) {
    return axis ? v.y : v.x;
}
}  // namespace

float Scrollbar::Stepped(float value) const {
    value = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
    if (steps_ > 1) {
        float stops = static_cast<float>(steps_ - 1);
        value = std::round(value * stops) / stops;
    }
    return value;
}

void Scrollbar::SetDirection(int d) {
    direction_ = std::clamp(d, 0, 3);
    UpdateVisuals();
}

void Scrollbar::SetValue(float value) {
    float old = value_;
    SetValueWithoutNotify(value);
    if (value_ != old) onValueChanged.Invoke(value_);
}

void Scrollbar::SetValueWithoutNotify(float value) {
    value_ = Stepped(value);
    UpdateVisuals();
}

void Scrollbar::SetSize(float size) {
    size_ = std::isfinite(size) ? std::clamp(size, 0.0f, 1.0f) : 0.0f;
    UpdateVisuals();
}

void Scrollbar::SetNumberOfSteps(int steps) {
    steps_ = std::max(0, steps);
    SetValue(value_);
}

void Scrollbar::SetHandleRect(const Value& v) {
    handle_.Set(v);
    UpdateVisuals();
}

void Scrollbar::Start() {
    started_ = true;
    UpdateVisuals();
}

void Scrollbar::UpdateVisuals() {
    // Before the start a template may still be building the handle that names resolve to.
    if (!GetNode() || !started_) return;
    RectTransform* handle = GetHandleRect();
    if (!handle) return;
    float start = value_ * (1 - size_);
    if (Reversed()) start = 1 - start - size_;
    Vector2 lo{0, 0}, hi{1, 1};
    (Axis() ? lo.y : lo.x) = start;
    (Axis() ? hi.y : hi.x) = start + size_;
    handle->anchorMin = lo;
    handle->anchorMax = hi;
}

std::optional<float> Scrollbar::TrackPoint(Vector2 screen) const {
    RectTransform* handle = GetHandleRect();
    Node* area = handle ? handle->GetNode()->GetParent() : nullptr;
    auto* track = area ? area->GetComponent<RectTransform>() : nullptr;
    if (!track) return std::nullopt;
    Vector3 p = RectTransform::InverseTransformPoint(area, {screen.x, screen.y, 0});
    Rect r = track->GetRect();
    float length = Axis() ? r.height : r.width;
    if (length <= 0) return std::nullopt;
    float t = (Along({p.x, p.y}, Axis()) - (Axis() ? r.y : r.x)) / length;
    return Reversed() ? 1 - t : t;
}

float Scrollbar::HandlePoint(Vector2 screen) const {
    RectTransform* handle = GetHandleRect();
    if (!handle) return -1;
    Vector3 p = RectTransform::InverseTransformPoint(handle->GetNode(), {screen.x, screen.y, 0});
    Rect r = handle->GetRect();
    if (p.x < r.x || p.x > r.x + r.width || p.y < r.y || p.y > r.y + r.height) return -1;
    float length = Axis() ? r.height : r.width;
    if (length <= 0) return 0.5f;
    float u = (Along({p.x, p.y}, Axis()) - (Axis() ? r.y : r.x)) / length;
    return Reversed() ? 1 - u : u;
}

void Scrollbar::OnPointerDown(PointerEventData* e) {
    Selectable::OnPointerDown(e);
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    float u = HandlePoint(e->position);
    dragHandle_ = u >= 0;
    if (dragHandle_) {
        grab_ = u;
        return;
    }
    paging_ = PageWay(e->position);
    Page(paging_);
    pagingAt_ = e->position;
    nextPage_ = GetEngine().unscaledTime + kRepeatDelay;
}

int Scrollbar::PageWay(Vector2 screen) const {
    std::optional<float> t = TrackPoint(screen);
    if (!t || HandlePoint(screen) >= 0) return 0;
    float start = value_ * (1 - size_);
    return *t < start ? -1 : *t > start + size_ ? 1 : 0;
}

void Scrollbar::Page(int way) {
    float page = size_;
    if (steps_ > 1) page = std::max(page, 1.0f / static_cast<float>(steps_ - 1));
    if (page <= 0) page = 0.1f;
    SetValue(value_ + page * static_cast<float>(way));
}

void Scrollbar::OnPointerUp(PointerEventData* e) {
    Selectable::OnPointerUp(e);
    paging_ = 0;
}

void Scrollbar::OnDisable() {
    paging_ = 0;
    Selectable::OnDisable();
}

void Scrollbar::Update() {
    if (!paging_) return;
    if (!IsInteractable()) {
        paging_ = 0;
        return;
    }
    float now = GetEngine().unscaledTime;
    if (now + 1e-5f < nextPage_) return;
    nextPage_ = now + kRepeatInterval;
    // It stops once the handle reaches the pointer, never turning back past it.
    if (PageWay(pagingAt_) != paging_) {
        paging_ = 0;
        return;
    }
    Page(paging_);
}

void Scrollbar::OnBeginDrag(PointerEventData*) {
    paging_ = 0;
    // A drag that starts on the track carries the handle by its middle.
    if (!dragHandle_) grab_ = 0.5f;
    dragHandle_ = true;
}

void Scrollbar::OnDrag(PointerEventData* e) {
    if (!IsActiveAndEnabled() || !IsInteractable() || !dragHandle_) return;
    std::optional<float> t = TrackPoint(e->position);
    if (!t || size_ >= 1) return;
    SetValue((*t - grab_ * size_) / (1 - size_));
}

}  // namespace engine
