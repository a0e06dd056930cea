#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

// Clips drawing and pointer hits below its node to its rectangle (a scroll view's viewport).
class RectMask2D : public Behaviour {
    GH_TYPE_BODY(RectMask2D)

public:
    // The node's rectangle in world space; empty on a node without a rectangle.
    Rect WorldRect() const;
};

}  // namespace engine
