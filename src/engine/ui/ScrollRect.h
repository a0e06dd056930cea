#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/UIEvent.h"
#include "engine/ui/UIRef.h"

namespace engine {

// A scroll view: dragging moves its content inside the viewport; on release the content
// glides on (inertia) and springs back when it was pulled past its edges (elasticity). Every
// change of the content's position is announced once per frame, in the late update, with the
// normalised position (0 is the left or bottom end, 1 the right or top end).
//
// A mouse wheel over it moves the content by scrollSensitivity units a notch (turning the
// wheel away shows what is above). Scrollbars linked to it follow it both ways: the bar shows
// the position and the part of the content in view, and moving the bar scrolls. A bar set to
// auto-hide is shown only while the content is larger than the view along its axis.
class ScrollRect : public Behaviour,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
    GH_TYPE_BODY(ScrollRect)

public:
    enum MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };
    enum ScrollbarVisibility { Permanent = 0, AutoHide = 1 };

    bool horizontal = true;
    bool vertical = true;
    int movementType = Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    Vector2 velocity;
    float scrollSensitivity = 1;
    int horizontalScrollbarVisibility = Permanent;
    int verticalScrollbarVisibility = Permanent;
    UIEvent<Vector2> onValueChanged;

    RectTransform* GetContent() const { return content_.Get(GetNode()); }
    void SetContent(const Value& v) { content_.Set(v); }
    void SetContent(RectTransform* rect) { content_.Set(rect); }
    // The node's own rectangle unless a viewport is set.
    RectTransform* GetViewport() const;
    void SetViewport(const Value& v) { viewport_.Set(v); }

    void OnBeginDrag(PointerEventData* e) override;
    void OnDrag(PointerEventData* e) override;
    void OnEndDrag(PointerEventData* e) override;
    void OnScroll(PointerEventData* e) override;
    Scrollbar* GetHorizontalScrollbar() const { return bars_[0].ref.Get(GetNode()); }
    void SetHorizontalScrollbar(const Value& v);
    Scrollbar* GetVerticalScrollbar() const { return bars_[1].ref.Get(GetNode()); }
    void SetVerticalScrollbar(const Value& v);
    void StopMovement() { velocity = {}; }

    Vector2 GetNormalizedPosition() const;
    void SetNormalizedPosition(Vector2 value);
    float GetVerticalNormalizedPosition() const { return GetNormalizedPosition().y; }
    void SetVerticalNormalizedPosition(float v);
    float GetHorizontalNormalizedPosition() const { return GetNormalizedPosition().x; }
    void SetHorizontalNormalizedPosition(float v);
    bool IsDragging() const { return dragging_; }

protected:
    void LateUpdate() override;
    void OnDestroy() override;

private:
    struct Bounds {
        Vector2 min, max;
        bool operator==(const Bounds&) const = default;
    };
    Bounds ViewBounds() const;
    // Padded to the view's size around the content's pivot unless `raw`.
    Bounds ContentBounds(bool raw = false) const;
    Vector2 CalculateOffset(Vector2 delta);
    void SetContentPosition(Vector2 position);
    Vector2 LocalPointer(Vector2 screen) const;
    void LinkBars();
    void UpdateBars();
    void FromBar(int axis, float value);

    struct BarLink {
        UIRef<Scrollbar> ref;
        Ref<Scrollbar> hooked;
        int listener = 0;
    };
    BarLink bars_[2];
    bool updatingBars_ = false;

    UIRef<RectTransform> content_;
    UIRef<RectTransform> viewport_;
    bool dragging_ = false;
    Vector2 pointerStart, contentStart;
    Vector2 prevPosition;
    Bounds prevContent, prevView;
    bool havePrev_ = false;
};

}  // namespace engine
