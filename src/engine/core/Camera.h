#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class RenderTexture;

// An orthographic camera. The UI's overlay canvases need none: their world space is the screen
// in pixels, origin at the lower left. A canvas in camera mode (Canvas::worldCamera) is drawn
// by its camera instead, onto the screen beneath every overlay canvas or into the camera's
// target texture; its world units are that surface's pixels, and a scaler fits it to them.
class Camera : public Behaviour {
    GH_TYPE_BODY(Camera)

public:
    float orthographicSize = 5;
    // Cameras draw in ascending depth: those with a target texture before the screen, the
    // screen's beneath the overlay canvases.
    float depth = 0;
    // The node layers it draws: a canvas is drawn when the bit of its node's layer is set.
    int cullingMask = -1;
    // What a target texture is cleared to before the camera draws into it.
    Color backgroundColor{0, 0, 0, 0};
    // When set, the camera's canvases draw into this texture every frame, before the screen,
    // and are sized to it; nil draws them on the screen again. The camera keeps the texture
    // alive, so releasing it while targeted only makes its storage come back cleared.
    std::shared_ptr<RenderTexture> targetTexture;
    // The target while it lives: a destroyed one reads as none, here as for scripts.
    RenderTexture* Target() const;

    // Draws its canvases once more in the coming frame, even while it is disabled: a snapshot
    // into its target that stays until it draws again. An enabled camera draws every frame.
    void Render() { renderRequested_ = true; }
    bool RenderRequested() const { return renderRequested_; }
    // Said by the renderer that drew it.
    void Rendered() { renderRequested_ = false; }

    // Whether a node on `layer` is drawn by this camera.
    bool Sees(int layer) const;
    // The enabled camera on the node tagged "MainCamera", or null.
    static Camera* Main();

private:
    bool renderRequested_ = false;
};

}  // namespace engine
