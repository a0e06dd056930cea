#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Engine;
class Graphic;

// Makes the graphics of its canvas (nested canvases included) hittable by the pointer.
class GraphicRaycaster : public Behaviour {
    GH_TYPE_BODY(GraphicRaycaster)

public:
    // The hittable graphics under a screen point, topmost first, across every canvas with a
    // raycaster.
    static std::vector<Graphic*> RaycastAll(Engine& engine, Vector2 screenPoint);
};

}  // namespace engine
