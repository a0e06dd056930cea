#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Camera;
class Engine;
class Graphic;

// A drawing surface for the UI below it. A canvas without a canvas above it is a root canvas;
// a nested one draws with its parent's order unless it overrides the sorting.
class Canvas : public Behaviour {
    GH_TYPE_BODY(Canvas)

public:
    bool overrideSorting = false;
    int sortingOrder = 0;

    bool IsRootCanvas() const;
    Canvas* GetRootCanvas();
    // The order it draws with: its own when it is a root or overrides, else its parent's.
    int EffectiveSortingOrder() const;
    // Overlay canvases are seen by no camera.
    Camera* GetWorldCamera() const { return nullptr; }

    // The nearest enabled canvas on the node or above it.
    static Canvas* Of(const Node* node);

    // A graphic in draw order with the screen rectangle it is clipped to.
    struct DrawItem {
        Graphic* graphic;
        Rect clip;  // world space; width < 0 means unclipped
        int order;
    };
    // Every visible graphic of the engine, bottom first: by sorting order, then tree order.
    static std::vector<DrawItem> CollectDrawOrder(Engine& engine);
};

}  // namespace engine
