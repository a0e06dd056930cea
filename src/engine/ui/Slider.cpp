#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

namespace engine {

GH_TYPE(Slider, "Slider") {
    t.Namespace("engine");
    t.Base<Behaviour>().Component();
    t.Field("minValue", &Slider::minValue);
    t.Field("maxValue", &Slider::maxValue);
    t.Field("wholeNumbers", &Slider::wholeNumbers);
    t.Property("value", &Slider::GetValue, &Slider::SetValue);
    t.Property("normalizedValue", &Slider::GetNormalizedValue);
    t.Property("fillRect", &Slider::GetFillRect, &Slider::SetFillRect);
    t.Property("handleRect", &Slider::GetHandleRect, &Slider::SetHandleRect);
    t.Method("SetValueWithoutNotify", &Slider::SetValueWithoutNotify);
}

float Slider::Clamp(float value) const {
    value = std::clamp(value, std::min(minValue, maxValue), std::max(minValue, maxValue));
    return wholeNumbers ? std::round(value) : value;
}

void Slider::SetValue(float value) {
    float old = value_;
    SetValueWithoutNotify(value);
    if (value_ != old) onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float value) {
    value_ = Clamp(value);
    UpdateVisuals();
}

float Slider::GetNormalizedValue() const {
    return maxValue == minValue ? 0 : (value_ - minValue) / (maxValue - minValue);
}

void Slider::UpdateVisuals() {
    if (!GetNode()) return;
    float t = GetNormalizedValue();
    if (RectTransform* fill = GetFillRect()) {
        fill->anchorMin = {0, 0};
        fill->anchorMax = {t, 1};
    }
    if (RectTransform* handle = GetHandleRect()) {
        handle->anchorMin = {t, 0};
        handle->anchorMax = {t, 1};
    }
}

void Slider::SetFromPointer(PointerEventData* e) {
    auto* rect = GetNode()->GetComponent<RectTransform>();
    if (!rect || !IsActiveAndEnabled()) return;
    Vector3 local =
        RectTransform::InverseTransformPoint(GetNode(), {e->position.x, e->position.y, 0});
    Rect r = rect->GetRect();
    if (r.width <= 0) return;
    float t = std::clamp((local.x - r.x) / r.width, 0.0f, 1.0f);
    SetValue(minValue + t * (maxValue - minValue));
}

}  // namespace engine
