#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/io/Device.h"
#include "engine/render/ScreenRenderer.h"

namespace engine::rendertest {

using Rgba = std::array<int, 4>;

constexpr Rgba kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kGreen{0, 255, 0, 255},
    kClear{0, 0, 0, 0}, kBlack{0, 0, 0, 255};

// A pixel of RGBA rows, top row first.
inline Rgba At(const std::vector<uint8_t>& px, int width, int x, int y) {
    size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return {px[i], px[i + 1], px[i + 2], px[i + 3]};
}

// A 100 × 100 headless screen that a suite's tests share (making a context costs more than
// the tests), with the device reporting its size while each test runs, and an engine to draw.
class HeadlessScreenTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { renderer = ScreenRenderer::CreateHeadless(100, 100).release(); }
    static void TearDownTestSuite() {
        delete renderer;
        renderer = nullptr;
    }
    void SetUp() override {
        Device::Overrides o;
        o.screenWidth = 100;
        o.screenHeight = 100;
        Device::Configure(o);
    }
    void TearDown() override { Device::Configure({}); }

    template <class T>
    T* Find(const std::string& path) {
        return engine.Find(path)->GetComponent<T>();
    }
    void Draw() {
        engine.Step(1.0f / 30);
        renderer->Render(engine);
        screen = renderer->Pixels();
    }
    Rgba Screen(int x, int y) const { return At(screen, 100, x, y); }

    static inline ScreenRenderer* renderer = nullptr;
    Engine engine;
    std::vector<uint8_t> screen;  // the last frame drawn
};

}  // namespace engine::rendertest
