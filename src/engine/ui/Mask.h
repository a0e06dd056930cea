#pragma once

#include "engine/core/Component.h"

namespace engine {

// Clips the graphics below its node to the shape its own graphic draws (the covered pixels of
// an image's sprite, a text's glyphs), unlike RectMask2D, which clips to the rectangle alone.
// Masks nest: a graphic shows only where every mask above it drew.
class Mask : public Behaviour {
    GH_TYPE_BODY(Mask)

public:
    // Whether the mask's own graphic is also drawn, or only shapes the clip.
    bool showMaskGraphic = true;
};

}  // namespace engine
