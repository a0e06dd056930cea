#pragma once

#include "engine/core/Component.h"

namespace host {

// Sizes the main camera so that one sprite pixel covers a whole number of screen pixels.
class UIPixelPerfectCamera : public engine::Behaviour {
    GH_TYPE_BODY(UIPixelPerfectCamera)

public:
    int ppuScale = 2;
    int pixelsPerUnit = 32;

protected:
    void Start() override;
};

}  // namespace host
