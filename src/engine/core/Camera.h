#pragma once

#include "engine/core/Component.h"

namespace engine {

// An orthographic camera. The UI's overlay canvases need none: their world space is the screen
// in pixels, origin at the lower left.
class Camera : public Behaviour {
    GH_TYPE_BODY(Camera)

public:
    float orthographicSize = 5;
    // The enabled camera on the node tagged "MainCamera", or null.
    static Camera* Main();
};

}  // namespace engine
