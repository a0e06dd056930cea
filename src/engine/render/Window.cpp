#include "engine/render/Window.h"

#include <GLES3/gl3.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Keyboard.h"
#include "engine/ui/TextInput.h"
#include "engine/render/GlesRenderer.h"
#include "engine/render/Sdl.h"
#include "engine/ui/EventSystem.h"

namespace engine {

namespace {

// The window's context, current on the thread that draws.
class SdlGlContext : public GlContext {
public:
    SdlGlContext(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {}
    ~SdlGlContext() override { sdl::SDL_GL_DeleteContext(context_); }
    void MakeCurrent() override {
        if (WasLastMadeCurrent(this) && sdl::SDL_GL_GetCurrentContext() == context_) return;
        // SDL skips a switch to the context it believes current, though a headless context
        // may have been made current since: its belief is cleared first.
        if (!WasLastMadeCurrent(this)) sdl::SDL_GL_MakeCurrent(window_, nullptr);
        sdl::SDL_GL_MakeCurrent(window_, context_);
        MadeCurrent(this);
    }

private:
    SDL_Window* window_;
    SDL_GLContext context_;
};

}  // namespace

Window::Window(Engine& engine, int width, int height, const char* title)
    : engine_(engine), height_(height) {
    if (sdl::SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw std::runtime_error(std::string("cannot open a window: ") + sdl::SDL_GetError());
    sdl::SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    sdl::SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    sdl::SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    window_ = sdl::SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                    height, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window_ ? sdl::SDL_GL_CreateContext(window_) : nullptr;
    if (!context) {
        std::string why = sdl::SDL_GetError();
        if (window_) sdl::SDL_DestroyWindow(window_);
        sdl::SDL_Quit();
        throw std::runtime_error("cannot open a window with OpenGL ES 3: " + why);
    }
    try {
        renderer_ = std::make_unique<GlesRenderer>(
            std::make_unique<SdlGlContext>(window_, context), width, height);
    } catch (...) {
        sdl::SDL_DestroyWindow(window_);
        sdl::SDL_Quit();
        throw;
    }
    // The window shows each frame as it is drawn, without waiting for the display's refresh:
    // the engine keeps its own frame rate.
    sdl::SDL_GL_SetSwapInterval(0);
    const char* driver = sdl::SDL_GetCurrentVideoDriver();
    offscreen_ = driver && std::string(driver) == "offscreen";
    inputHook_ = engine.AddPhaseHook(FramePhase::Input, [this] { PumpEvents(); });
    renderHook_ = engine.AddPhaseHook(FramePhase::UiLayoutAndRender, [this] { Present(); });
}

Window::~Window() {
    engine_.RemovePhaseHook(inputHook_);
    engine_.RemovePhaseHook(renderHook_);
    renderer_.reset();
    sdl::SDL_DestroyWindow(window_);
    // The whole library, not just video: the display drivers it loaded go with it.
    sdl::SDL_Quit();
}

ScreenRenderer& Window::Renderer() {
    return *renderer_;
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

// The keys that edit text, repeats included (a held Backspace keeps deleting).
std::optional<KeyCode> ToEditKey(SDL_Keycode key) {
    switch (key) {
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_DELETE: return KeyCode::Delete;
        case SDLK_LEFT: return KeyCode::Left;
        case SDLK_RIGHT: return KeyCode::Right;
        case SDLK_UP: return KeyCode::Up;
        case SDLK_DOWN: return KeyCode::Down;
        case SDLK_HOME: return KeyCode::Home;
        case SDLK_END: return KeyCode::End;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KeyCode::Return;
        default: return std::nullopt;
    }
}

// Keys reach the key state whether or not the UI is up, so the back key works during the boot.
void ReportKey(const SDL_KeyboardEvent& key) {
    std::optional<KeyCode> edit = ToEditKey(key.keysym.sym);
    if (edit && key.type == SDL_KEYDOWN) TextInput::Key(*edit);
    std::optional<KeyCode> code = ToKeyCode(key.keysym.sym);
    if (!code) code = edit;
    if (!code || key.repeat) return;
    if (key.type == SDL_KEYDOWN)
        Keyboard::Press(*code);
    else
        Keyboard::Release(*code);
}

}  // namespace

void Window::PumpEvents() {
    EventSystem* es = EventSystem::Current();
    float h = static_cast<float>(height_);
    SDL_Event ev;
    while (sdl::SDL_PollEvent(&ev)) {
        if (ev.type == SDL_QUIT) engine_.Quit();
        if (ev.type == SDL_KEYDOWN || ev.type == SDL_KEYUP) ReportKey(ev.key);
        if (ev.type == SDL_TEXTINPUT) TextInput::Commit(ev.text.text);
        if (ev.type == SDL_TEXTEDITING) TextInput::Compose(ev.edit.text);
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
    // The input method is on only while a field has the focus, as a phone's keyboard would be.
    if (TextInput::Wanted() != (sdl::SDL_IsTextInputActive() == SDL_TRUE)) {
        if (TextInput::Wanted())
            sdl::SDL_StartTextInput();
        else
            sdl::SDL_StopTextInput();
    }
}

void Window::Present() {
    renderer_->Render(engine_);
    // SDL's offscreen display shows nothing, and its swap costs hundreds of milliseconds of
    // copying: the frame stays in the renderer, where screenshots read it.
    if (offscreen_) return;
    renderer_->Context().MakeCurrent();
    int w = renderer_->Width(), h = renderer_->Height();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, renderer_->Framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    sdl::SDL_GL_SwapWindow(window_);
}

}  // namespace engine
