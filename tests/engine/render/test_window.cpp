#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/core/Keyboard.h"
#include "engine/render/Window.h"

namespace engine {
namespace {

void Key(Uint32 type, SDL_Keycode code, bool repeat = false) {
    SDL_Event ev{};
    ev.type = type;
    ev.key.type = type;
    ev.key.keysym.sym = code;
    ev.key.repeat = repeat ? 1 : 0;
    SDL_PushEvent(&ev);
}

// The back key of a phone is Escape on a desktop: a window's key events reach the key state
// that the frame reads, a held key counting once.
TEST(WindowKeys, EscapeFromTheWindowIsOnePressPerPress) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Engine engine;
    Window window(engine, 64, 64, "keys");

    int presses = 0;
    auto count = [&] {
        engine.Step(1.0f / 30);
        if (Keyboard::GetKeyDown(KeyCode::Escape)) ++presses;
    };
    Key(SDL_KEYDOWN, SDLK_ESCAPE);
    for (int i = 0; i < 3; ++i) count();
    EXPECT_TRUE(Keyboard::GetKey(KeyCode::Escape));
    Key(SDL_KEYDOWN, SDLK_ESCAPE, true);  // the system repeating the held key
    count();
    Key(SDL_KEYUP, SDLK_ESCAPE);
    count();
    EXPECT_FALSE(Keyboard::GetKey(KeyCode::Escape));
    Key(SDL_KEYDOWN, SDLK_AC_BACK);
    Key(SDL_KEYUP, SDLK_AC_BACK);
    for (int i = 0; i < 2; ++i) count();
    EXPECT_EQ(presses, 2);
    ::unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
}  // namespace engine
