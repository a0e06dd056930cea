#pragma once

#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/SceneLoader.h"
#include "engine/io/Device.h"
#include "engine/render/Window.h"

namespace engine::rendertest {

// A 200 × 200 window on SDL's offscreen display with an event system, for sessions replayed
// as SDL events. The display and the screen size are put back when it goes.
class OffscreenSession {
public:
    explicit OffscreenSession(const char* title) : window(engine, 200, 200, title) {
        Build(R"({"name": "ES", "components": [{"type": "EventSystem"}]})");
    }
    Node* Build(const std::string& json) {
        return SceneLoader::BuildNode(nlohmann::json::parse(json), nullptr, engine, "test");
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(1.0f / 30);
    }

private:
    struct Display {
        Display() {
            ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
            Device::Overrides o;
            o.screenWidth = o.screenHeight = 200;
            Device::Configure(o);
        }
        ~Display() {
            Device::Configure({});
            ::unsetenv("SDL_VIDEODRIVER");
        }
    } display_;

public:
    Engine engine;
    Window window;
};

}  // namespace engine::rendertest
