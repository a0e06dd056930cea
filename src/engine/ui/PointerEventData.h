#pragma once

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

class Camera;
class Node;

// The record of one pointer's press, movement and release, handed to every handler. Positions
// are screen pixels, origin at the lower left.
class PointerEventData : public Object {
    GH_TYPE_BODY(PointerEventData)

public:
    Vector2 position;
    Vector2 pressPosition;
    Vector2 delta;
    // Wheel notches of a scroll event: y is positive when the wheel turns away from the user.
    Vector2 scrollDelta;
    bool dragging = false;
    bool eligibleForClick = false;
    int clickCount = 0;
    float clickTime = 0;
    // Overlay canvases are seen by no camera, so these stay null for them.
    Camera* pressEventCamera = nullptr;
    Camera* enterEventCamera = nullptr;

    Ref<Node> pointerEnter;         // the node hit under the pointer
    Ref<Node> pointerPressRaycast;  // the node hit at the press
    Ref<Node> pointerPress;         // the handler of the press
    Ref<Node> pointerClick;         // the handler of the click, when it is the press's node
    Ref<Node> pointerDrag;          // the handler of drags

    Node* GetPointerEnter() const { return pointerEnter.Get(); }
    Node* GetPointerPress() const { return pointerPress.Get(); }
    Node* GetPointerDrag() const { return pointerDrag.Get(); }
    Camera* GetPressEventCamera() const { return pressEventCamera; }
    Camera* GetEnterEventCamera() const { return enterEventCamera; }
};

}  // namespace engine
