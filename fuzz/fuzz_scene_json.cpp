// Scenes and templates are JSON from the package: any text must build a tree or give an error
// naming the file, and never leave the engine in a state that crashes the next frame.
#include <cstdint>
#include <exception>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/SceneLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    engine::Engine engine;
    engine.SetSceneSource([&](int) { return text; });
    try {
        engine.LoadScene(0);
    } catch (const std::exception&) {
    }
    try {
        engine::Template::Parse(text, "resources/Fuzz.json")->Instantiate(nullptr, &engine);
    } catch (const std::exception&) {
    }
    engine.Step(0.1f);
    return 0;
}
