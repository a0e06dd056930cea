#pragma once

#include <memory>

#include "engine/core/Math.h"

struct SDL_Window;

namespace engine {

class Engine;
class GlesRenderer;
class ScreenRenderer;

// A desktop window drawing every frame with OpenGL ES in its own context; the mouse acts as
// the single touch and closing the window quits the engine. The frame is drawn off screen
// exactly as headless runs draw it, then copied to the window, so a screenshot taken from a
// window shows the same pixels.
class Window {
public:
    // Throws std::runtime_error when no display or no OpenGL ES 3 context can be opened.
    Window(Engine& engine, int width, int height, const char* title);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    ScreenRenderer& Renderer();

private:
    void PumpEvents();
    void Present();
    void ApplyVSync();

    Engine& engine_;
    int height_;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<GlesRenderer> renderer_;
    int inputHook_ = 0, renderHook_ = 0;
    bool mouseDown_ = false;
    // Wheel events carry no position here, so the wheel acts where the mouse was last seen.
    Vector2 mouse_;
    bool offscreen_ = false;
    int swapInterval_ = 0;
};

}  // namespace engine
