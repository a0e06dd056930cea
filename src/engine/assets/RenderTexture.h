#pragma once

#include <cstdint>

#include "engine/assets/Texture2D.h"

namespace engine {

// A texture that canvases draw into (Canvas::targetTexture) and graphics and materials show
// like any other texture. Its pixels live with the renderer; the memory copy it inherits holds
// only what the last read-back brought (ScreenRenderer::ReadPixels), so Texture2D's reads work
// on it and writes to it never reach the screen.
//
// Create() and Release() mark whether its storage should exist; the renderer makes the storage
// when it first draws into or samples the texture, created or not, and frees it at the next
// frame after Release(). Released storage comes back cleared.
class RenderTexture : public Texture2D {
    GH_TYPE_BODY(RenderTexture)

public:
    // `depth` 0, 16 or 24 (or more) bits, as the graphics drawn into it need: with 24 or more a
    // stencil comes with the depth buffer, so a Mask clips inside the texture; without one a
    // Mask's children draw unclipped. Throws std::invalid_argument for a size outside
    // 1..Texture2D::kMaxSize or a negative depth.
    RenderTexture(int width, int height, int depth = 0);

    int depth() const { return depth_; }
    bool HasStencil() const { return depth_ >= 24; }

    bool Create();
    void Release();
    bool IsCreated() const { return created_; }
    // Moves on at every Release(), so that a renderer knows its storage is stale.
    uint64_t generation() const { return generation_; }

private:
    int depth_;
    bool created_ = false;
    uint64_t generation_ = 0;
};

}  // namespace engine
