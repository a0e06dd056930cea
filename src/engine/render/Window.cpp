#include "engine/render/Window.h"

#include <SDL.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Keyboard.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/ui/EventSystem.h"

namespace engine {

Window::Window(Engine& engine, SoftwareRenderer& renderer, const char* title)
    : engine_(engine), renderer_(renderer) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
    window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               renderer.Width(), renderer.Height(), 0);
    if (!window_) {
        std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw std::runtime_error("cannot open a window: " + why);
    }
    inputHook_ = engine.AddPhaseHook(FramePhase::Input, [this] { PumpEvents(); });
    renderHook_ = engine.AddPhaseHook(FramePhase::UiLayoutAndRender, [this] { Present(); });
}

Window::~Window() {
    engine_.RemovePhaseHook(inputHook_);
    engine_.RemovePhaseHook(renderHook_);
    SDL_DestroyWindow(window_);
    // The whole library, not just video: the display drivers it loaded go with it.
    SDL_Quit();
}

namespace {

std::optional<KeyCode> ToKeyCode(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return KeyCode::Escape;
        case SDLK_RETURN:
            return KeyCode::Return;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        default:
            return std::nullopt;
    }
}

// Keys reach the key state whether or not the UI is up, so the back key works during the boot.
void ReportKey(const SDL_KeyboardEvent& key) {
    std::optional<KeyCode> code = ToKeyCode(key.keysym.sym);
    if (!code || key.repeat) return;
    if (key.type == SDL_KEYDOWN)
        Keyboard::Press(*code);
    else
        Keyboard::Release(*code);
}

}  // namespace

void Window::PumpEvents() {
    EventSystem* es = EventSystem::Current();
    float h = static_cast<float>(renderer_.Height());
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        if (ev.type == SDL_QUIT) engine_.Quit();
        if (ev.type == SDL_KEYDOWN || ev.type == SDL_KEYUP) ReportKey(ev.key);
        if (!es || ev.type == SDL_QUIT) continue;
        if (ev.type == SDL_MOUSEBUTTONDOWN && ev.button.button == SDL_BUTTON_LEFT) {
            mouseDown_ = true;
            es->PointerDown({static_cast<float>(ev.button.x), h - ev.button.y});
        } else if (ev.type == SDL_MOUSEBUTTONUP && ev.button.button == SDL_BUTTON_LEFT) {
            mouseDown_ = false;
            es->PointerUp({static_cast<float>(ev.button.x), h - ev.button.y});
        } else if (ev.type == SDL_MOUSEMOTION && mouseDown_) {
            es->PointerMove({static_cast<float>(ev.motion.x), h - ev.motion.y});
        }
    }
    if (es) es->ProcessQueued();
}

void Window::Present() {
    renderer_.Render(engine_);
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    if (!target) return;
    SDL_BlitSurface(renderer_.Surface(), nullptr, target, nullptr);
    SDL_UpdateWindowSurface(window_);
}

}  // namespace engine
