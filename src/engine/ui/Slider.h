#pragma once

#include "engine/core/Component.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIEvent.h"
#include "engine/ui/UIRef.h"

namespace engine {

// A value between minValue and maxValue, clamped on every write, shown left to right by a
// fill stretched to the value and a handle riding at it; pressing or dragging over the slider
// sets the value under the pointer. A change is announced once, only when the value changes.
class Slider : public Behaviour, public IPointerDownHandler, public IDragHandler {
    GH_TYPE_BODY(Slider)

public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    UIEvent<float> onValueChanged;

    float GetValue() const { return value_; }
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    float GetNormalizedValue() const;
    void SetFillRect(const Value& v) { fill_.Set(v); }
    void SetHandleRect(const Value& v) { handle_.Set(v); }
    RectTransform* GetFillRect() const { return fill_.Get(GetNode()); }
    RectTransform* GetHandleRect() const { return handle_.Get(GetNode()); }

    void OnPointerDown(PointerEventData* e) override { SetFromPointer(e); }
    void OnDrag(PointerEventData* e) override { SetFromPointer(e); }

protected:
    void Start() override { UpdateVisuals(); }

private:
    float Clamp(float value) const;
    void UpdateVisuals();
    void SetFromPointer(PointerEventData* e);

    float value_ = 0;
    UIRef<RectTransform> fill_, handle_;
};

}  // namespace engine
