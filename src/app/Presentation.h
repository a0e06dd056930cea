#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "engine/ui/InputScript.h"

namespace engine {
class Engine;
class ScreenRenderer;
class Window;
}  // namespace engine

namespace app {

// How a run shows its UI: headless by default; a window in which the mouse is the touch; a
// recorded pointer session replayed frame by frame; a screenshot of the last frame.
class Presentation {
public:
    struct Options {
        std::optional<std::filesystem::path> screenshot;
        std::optional<std::filesystem::path> input;
        bool window = false;
        // The input session starts at `StartInput` instead of the first frame.
        bool inputLater = false;
        bool Any() const { return screenshot || input || window; }
    };

    // Throws std::runtime_error naming the input file or the display at fault.
    Presentation(engine::Engine& engine, const Options& options);
    ~Presentation();

    // Starts replaying the input session held back by `inputLater`.
    void StartInput();
    // Writes the screenshot, when one was asked for, of the frame the engine is at now.
    void Finish();

private:
    engine::Engine& engine_;
    Options options_;
    std::optional<engine::InputScript> input_;
    std::unique_ptr<engine::Window> window_;
    std::unique_ptr<engine::ScreenRenderer> headless_;
    engine::ScreenRenderer* renderer_ = nullptr;  // the window's, or the headless one
};

}  // namespace app
