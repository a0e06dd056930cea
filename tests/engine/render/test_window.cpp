#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/core/Keyboard.h"
#include "engine/core/SceneLoader.h"
#include "engine/io/Device.h"
#include "engine/render/ScreenRenderer.h"
#include "engine/render/Window.h"

#include <nlohmann/json.hpp>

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

// Two engines in one process, one drawn in a window and one headless, taking turns: each
// frame lands in its own renderer although their contexts come from different libraries.
TEST(WindowContexts, AWindowAndAHeadlessRendererTakeTurns) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Device::Overrides o;
    o.screenWidth = 32;
    o.screenHeight = 32;
    Device::Configure(o);
    auto fill = [](Engine& engine, const char* colour) {
        SceneLoader::BuildNode(nlohmann::json::parse(std::string(R"({"name": "Root", "rect": {},
            "components": [{"type": "Canvas"}, {"type": "CanvasScaler", "fields": {"referenceResolution": [32, 32]}}],
            "children": [{"name": "Fill", "rect": {"sizeDelta": [32, 32]},
                          "components": [{"type": "Image", "fields": {"color": )") + colour + "}}]}]}"),
                               nullptr, engine, "test");
    };
    Engine windowed, headless;
    fill(windowed, "[1, 0, 0, 1]");
    fill(headless, "[0, 0, 1, 1]");
    auto renderer = ScreenRenderer::CreateHeadless(32, 32);
    Window window(windowed, 32, 32, "turns");
    auto centre = [](const ScreenRenderer& r) {
        std::vector<uint8_t> px = r.Pixels();
        size_t i = (16 * 32 + 16) * 4;
        return std::array<int, 3>{px[i], px[i + 1], px[i + 2]};
    };
    for (int turn = 0; turn < 2; ++turn) {
        SCOPED_TRACE(turn);
        headless.Step(1.0f / 30);
        renderer->Render(headless);
        EXPECT_EQ(centre(*renderer), (std::array<int, 3>{0, 0, 255}));
        windowed.Step(1.0f / 30);
        EXPECT_EQ(centre(window.Renderer()), (std::array<int, 3>{255, 0, 0}));
        EXPECT_EQ(centre(*renderer), (std::array<int, 3>{0, 0, 255})) << "left as it was drawn";
    }
    Device::Configure({});
    ::unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
}  // namespace engine
