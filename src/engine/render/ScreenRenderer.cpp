/*
 * Gives renderers a PNG writer built on their virtual Pixels, a default texture read that yields
 * zeros, and factories that choose the concrete class.
 */
#include "engine/render/ScreenRenderer.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <stdexcept>

#include "engine/assets/RenderTexture.h"
#include "engine/render/EglContext.h"
#include "engine/render/GlesRenderer.h"
#include "engine/render/NullRenderer.h"

namespace engine {

void ScreenRenderer::WritePng(const std::filesystem::path& file) const {
    std::vector<uint8_t> pixels = Pixels();
    // The last argument is the row stride in bytes: rows must be packed, four bytes per pixel.
    if (!stbi_write_png(file.string().c_str(), Width(), Height(), 4, pixels.data(), Width() * 4))
        throw std::runtime_error(file.string() + ": cannot write the screenshot");
}

std::vector<uint8_t> ScreenRenderer::ReadPixels(RenderTexture& texture) {
    std::span<uint8_t> copy = texture.MutablePixels();
    std::fill(copy.begin(), copy.end(), uint8_t{0});
    return {copy.begin(), copy.end()};
}

std::unique_ptr<ScreenRenderer> ScreenRenderer::CreateHeadless(int width, int height) {
    // The context is made first and its ownership passes to the renderer; if making it throws, no
    // renderer is built.
    return std::make_unique<GlesRenderer>(std::make_unique<EglContext>(), width, height);
}

std::unique_ptr<ScreenRenderer> ScreenRenderer::CreateNull(int width, int height) {
    return std::make_unique<NullRenderer>(width, height);
}

}  // namespace engine
