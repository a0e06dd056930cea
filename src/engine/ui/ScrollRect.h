#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIEvent.h"
#include "engine/ui/UIRef.h"

namespace engine {

// A scroll view: dragging moves its content inside the viewport; on release the content
// glides on (inertia) and springs back when it was pulled past its edges (elasticity). Every
// change of the content's position is announced once per frame, in the late update, with the
// normalised position (0 is the left or bottom end, 1 the right or top end).
class ScrollRect : public Behaviour,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
    GH_TYPE_BODY(ScrollRect)

public:
    enum MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

    bool horizontal = true;
    bool vertical = true;
    int movementType = Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    Vector2 velocity;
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

private:
    struct Bounds {
        Vector2 min, max;
        bool operator==(const Bounds&) const = default;
    };
    Bounds ViewBounds() const;
    Bounds ContentBounds() const;
    Vector2 CalculateOffset(Vector2 delta);
    void SetContentPosition(Vector2 position);
    Vector2 LocalPointer(Vector2 screen) const;

    UIRef<RectTransform> content_;
    UIRef<RectTransform> viewport_;
    bool dragging_ = false;
    Vector2 pointerStart, contentStart;
    Vector2 prevPosition;
    Bounds prevContent, prevView;
    bool havePrev_ = false;
};

}  // namespace engine
