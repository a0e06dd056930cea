#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

// Maps a reference resolution onto the screen (or the texture a camera-mode canvas's camera
// draws into): the node (a root canvas) gets a uniform scale of pixels per UI unit and a
// rectangle of that surface's size in UI units. The scale
// blends the width and the height ratios by `matchWidthOrHeight` (0 width, 1 height) in the
// logarithmic domain, so that halfway between a wide and a tall screen no side is favoured.
class CanvasScaler : public Behaviour {
    GH_TYPE_BODY(CanvasScaler)

public:
    Vector2 referenceResolution{720, 1280};
    float GetMatchWidthOrHeight() const { return matchWidthOrHeight_; }
    // Applies at once, so a reader of the root's size sees the new mapping.
    void SetMatchWidthOrHeight(float value);
    // Screen pixels per UI unit for a screen of that size.
    float ScaleFor(float screenWidth, float screenHeight) const;
    void Apply();

protected:
    void Awake() override { Apply(); }
    void Update() override { Apply(); }

private:
    float matchWidthOrHeight_ = 0;
};

}  // namespace engine
