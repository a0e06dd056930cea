#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class Image;
class Node;
class Sprite;
class Texture2D;
}  // namespace engine

namespace host {

// Fog of war over an image: a writable copy of its sprite whose alpha is cleared in discs
// with soft edges. Positions are local to the image, from its centre; alpha only ever goes
// down, and a call that changes nothing uploads nothing.
class UIFogImage : public engine::Behaviour {
    GH_TYPE_BODY(UIFogImage)

public:
    int radius = 15;  // texels cleared fully
    int alpha = 40;   // outer radius of the soft edge, in texels

    // Makes the copy (again on every call) from the image's current sprite; without a sprite
    // nothing happens.
    void Init();
    void SetPixel(engine::Vector2 pos);
    // The alpha (0..1) of the texel under pos; 0 outside the texture or before Init.
    float GetPixelAlpha(engine::Vector2 pos) const;
    // Every texel as RGBA bytes, rows from the top: a fog state to keep and restore.
    std::vector<uint8_t> GetPixels() const;
    void SetPixels(const std::vector<uint8_t>& colors);

    engine::Texture2D* texture() const { return mTexture.get(); }
    engine::Vector2 mScale;
    bool mIsInit = false;

private:
    // The texel under pos, rows counted from the bottom.
    std::pair<int, int> Texel(engine::Vector2 pos) const;

    engine::Image* mImage = nullptr;
    engine::Node* mTransform = nullptr;
    std::shared_ptr<engine::Texture2D> mTexture;
};

}  // namespace host
