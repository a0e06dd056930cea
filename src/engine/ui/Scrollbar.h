#pragma once

#include <optional>

#include "engine/core/Component.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"
#include "engine/ui/UIRef.h"

namespace engine {

// A bar with a handle that slides along its track. `value` (0..1) says where the handle sits,
// `size` (0..1) how much of the track it covers; the handle is laid out inside its parent (the
// sliding area) by anchors, so it follows the bar's size. With `numberOfSteps` above 1 the
// value snaps to that many evenly spaced stops. Dragging the handle moves it with the pointer;
// a press on the track beside the handle moves the value one page (the handle's size, or one
// step when that is larger) towards the pointer, and held there it goes on paging, after
// kRepeatDelay seconds and then every kRepeatInterval, until the handle reaches the pointer. A
// change is announced once, only when the value changes.
class Scrollbar : public Selectable, public IBeginDragHandler, public IDragHandler {
    GH_TYPE_BODY(Scrollbar)

public:
    enum Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };
    static constexpr float kRepeatDelay = 0.4f;
    static constexpr float kRepeatInterval = 0.1f;

    UIEvent<float> onValueChanged;

    int GetDirection() const { return direction_; }
    void SetDirection(int d);
    float GetValue() const { return value_; }
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    float GetSize() const { return size_; }
    void SetSize(float size);
    int GetNumberOfSteps() const { return steps_; }
    void SetNumberOfSteps(int steps);
    RectTransform* GetHandleRect() const { return handle_.Get(GetNode()); }
    void SetHandleRect(const Value& v);
    // 0 along the width, 1 along the height.
    int Axis() const { return direction_ >= BottomToTop ? 1 : 0; }
    bool Reversed() const { return direction_ == RightToLeft || direction_ == TopToBottom; }

    void OnPointerDown(PointerEventData* e) override;
    void OnPointerUp(PointerEventData* e) override;
    void OnBeginDrag(PointerEventData* e) override;
    void OnDrag(PointerEventData* e) override;

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    float Stepped(float value) const;
    void UpdateVisuals();
    // The pointer along the axis, 0 at the track's start and 1 at its end; none without a
    // sliding area.
    std::optional<float> TrackPoint(Vector2 screen) const;
    // Where the pointer sits on the handle (0..1 along it), or -1 when it is off the handle.
    float HandlePoint(Vector2 screen) const;
    // The way to page towards a pointer on the track (-1 back, 1 on), 0 when the handle is
    // under it.
    int PageWay(Vector2 screen) const;
    void Page(int way);

    int direction_ = LeftToRight;
    float value_ = 0, size_ = 0.2f;
    int steps_ = 0;
    float grab_ = 0.5f;
    bool dragHandle_ = false;
    bool started_ = false;
    int paging_ = 0;  // held on the track: the way it pages
    Vector2 pagingAt_;
    float nextPage_ = 0;
    UIRef<RectTransform> handle_;
};

}  // namespace engine
