#include "host/platform/Clipboard.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "engine/render/Sdl.h"
#include "host/util/Util.h"

namespace host {
namespace {

// Drivers that start without a screen and have no clipboard to share.
bool HasDisplay(const char* driver) {
    if (!driver) return false;
    for (const char* headless : {"dummy", "offscreen", "evdev", "KMSDRM"})
        if (std::strcmp(driver, headless) == 0) return false;
    return true;
}

struct State {
    bool system = false;
    std::string local;

    State() {
        // Without a display server to talk to, starting SDL's video would only print why not.
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return;
        try {
            if (engine::sdl::SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
        } catch (const std::exception& e) {
            Util::LogWarning(std::string(e.what()) + "; the clipboard stays inside the game");
            return;
        }
        if (HasDisplay(engine::sdl::SDL_GetCurrentVideoDriver())) {
            system = true;
        } else {
            engine::sdl::SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }
};

State& S() {
    static State state;
    return state;
}

}  // namespace

void Clipboard::SetText(const std::string& text) {
    State& s = S();
    if (!s.system) {
        s.local = text;
        return;
    }
    if (engine::sdl::SDL_SetClipboardText(text.c_str()) != 0)
        Util::LogWarning(std::string("the clipboard refused the text: ") +
                         engine::sdl::SDL_GetError());
}

std::string Clipboard::GetText() {
    State& s = S();
    if (!s.system) return s.local;
    char* text = engine::sdl::SDL_GetClipboardText();
    std::string result = text ? text : "";
    engine::sdl::SDL_free(text);
    return result;
}

bool Clipboard::IsSystem() {
    return S().system;
}

}  // namespace host
