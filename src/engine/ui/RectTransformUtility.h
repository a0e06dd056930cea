#pragma once

#include "engine/core/Math.h"

namespace engine {

class Camera;
class Node;

// Conversions between screen points and UI spaces. The UI's canvases draw as overlays, whose
// world space is the screen in pixels (origin lower left), so no camera projection is needed;
// a camera argument is accepted for the callers that pass the one an event came through.
struct RectTransformUtility {
    // The point in the node's own space, relative to its pivot.
    static Vector2 ScreenPointToLocalPointInRectangle(const Node* rect, Vector2 screen,
                                                      const Camera* camera = nullptr);
    // The world point on the node's plane under the screen point.
    static Vector3 ScreenPointToWorldPointInRectangle(const Node* rect, Vector2 screen,
                                                      const Camera* camera = nullptr);
    static Vector2 WorldToScreenPoint(const Camera* camera, Vector3 world);
};

}  // namespace engine
