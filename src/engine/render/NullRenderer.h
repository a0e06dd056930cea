#pragma once

#include "engine/render/ScreenRenderer.h"

namespace engine {

// The renderer of runs that need no pixels: it draws nothing and its frames are the clear
// colour, so code that asks for a renderer works the same without a GPU or a display.
class NullRenderer : public ScreenRenderer {
public:
    NullRenderer(int width, int height) : width_(width), height_(height) {}
    void Render(Engine&) override {}
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    std::vector<uint8_t> Pixels() const override;
    int DrawCalls() const override { return 0; }

private:
    int width_, height_;
};

}  // namespace engine
