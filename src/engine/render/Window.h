#pragma once

struct SDL_Window;

namespace engine {

class Engine;
class SoftwareRenderer;

// A desktop window showing the renderer's surface after every frame; the mouse acts as the
// single touch and closing the window quits the engine.
class Window {
public:
    // Throws std::runtime_error when no display can be opened.
    Window(Engine& engine, SoftwareRenderer& renderer, const char* title);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

private:
    void PumpEvents();
    void Present();

    Engine& engine_;
    SoftwareRenderer& renderer_;
    SDL_Window* window_ = nullptr;
    int inputHook_ = 0, renderHook_ = 0;
    bool mouseDown_ = false;
};

}  // namespace engine
