#pragma once

#include "engine/core/Component.h"

namespace engine {

// A drawable outside the UI (particles, meshes, sprites in the world), ordered among the UI's
// canvases by its sorting order.
class Renderer : public Behaviour {
    GH_TYPE_BODY(Renderer)

public:
    int sortingOrder = 0;
};

}  // namespace engine
