#pragma once

#include <memory>

#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/ui/Image.h"

namespace host {

// What the pixel effects share: a writable copy of an image's sprite that the image then
// shows, and texel access with rows counted from the bottom, the way positions count.
namespace effect_texture {

// Copies the sprite's texture (every texture stays readable here), gives the image a new
// sprite on the copy with the old sprite's rectangle, and returns the copy.
inline std::shared_ptr<engine::Texture2D> CopyInto(engine::Image& image,
                                                   const engine::Sprite& sprite) {
    const engine::Texture2D& source = *sprite.texture();
    auto pixels = source.Pixels();
    auto copy = std::make_shared<engine::Texture2D>(
        source.width(), source.height(), std::vector<uint8_t>(pixels.begin(), pixels.end()));
    copy->setFilterMode(source.filterMode());
    image.SetSprite(std::make_shared<engine::Sprite>(copy, sprite.rect(), sprite.pivot(),
                                                     sprite.border(), sprite.pixelsPerUnit()));
    return copy;
}

inline bool Inside(const engine::Texture2D& t, int x, int y) {
    return x >= 0 && y >= 0 && x < t.width() && y < t.height();
}

// The alpha byte of texel (x, y), y counted from the bottom row; the texel must be inside.
inline uint8_t& Alpha(engine::Texture2D& t, int x, int y) {
    size_t row = static_cast<size_t>(t.height() - 1 - y);
    return t.MutablePixels()[(row * static_cast<size_t>(t.width()) + static_cast<size_t>(x)) * 4 + 3];
}

}  // namespace effect_texture
}  // namespace host
