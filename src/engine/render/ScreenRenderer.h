#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Engine;
class RenderTexture;

// Turns the engine's canvases into a frame of pixels. Behind this interface sit the OpenGL ES
// renderer (a window's context or a headless one) and a null renderer for runs that need no
// pixels; nothing outside engine/render knows which one draws.
class ScreenRenderer {
public:
    virtual ~ScreenRenderer() = default;

    Color clearColor{0, 0, 0, 1};

    // Draws every canvas of `engine` in sorting order.
    virtual void Render(Engine& engine) = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // The last frame, RGBA, rows top to bottom.
    virtual std::vector<uint8_t> Pixels() const = 0;
    // Waits until the last frame's pixels exist (drawing may run behind the calls).
    virtual void Finish() {}
    // What the last frame drew into `texture`, RGBA, rows top to bottom; transparent black
    // before anything was drawn into it, and always from a renderer that draws nothing (the
    // null one keeps a render texture's size only). The texture's memory copy takes the same
    // pixels, so its own reads (GetPixel) show them too.
    virtual std::vector<uint8_t> ReadPixels(RenderTexture& texture);
    // How many draw calls the last frame made.
    virtual int DrawCalls() const = 0;
    // Throws std::runtime_error naming the file when it cannot be written.
    void WritePng(const std::filesystem::path& file) const;

    // OpenGL ES 3 without a window: EGL's surfaceless platform, on the GPU where there is one
    // and Mesa's software rasteriser where there is none. Throws std::runtime_error saying
    // what is missing when no such context can be made.
    static std::unique_ptr<ScreenRenderer> CreateHeadless(int width, int height);
    // Keeps the size and clear colour, draws nothing; its frames are the clear colour.
    static std::unique_ptr<ScreenRenderer> CreateNull(int width, int height);
};

}  // namespace engine
