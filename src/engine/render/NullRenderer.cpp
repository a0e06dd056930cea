/*
 * Makes a frame by turning the clear colour into four bytes and repeating them over every pixel.
 */
#include "engine/render/NullRenderer.h"

#include <algorithm>
#include <cmath>

namespace engine {

std::vector<uint8_t> NullRenderer::Pixels() const {
    auto channel = [](float v) {
        // Clamped first so the result fits a byte; 0.5 gives 127.5, which rounds to 128.
        return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    uint8_t px[4] = {channel(clearColor.r), channel(clearColor.g), channel(clearColor.b),
                     channel(clearColor.a)};
    std::vector<uint8_t> out(static_cast<size_t>(width_) * height_ * 4);
    for (size_t i = 0; i < out.size(); ++i) out[i] = px[i % 4];
    return out;
}

}  // namespace engine
