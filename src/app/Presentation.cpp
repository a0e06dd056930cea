#include "app/Presentation.h"

#include <iostream>

#include "engine/core/Engine.h"
#include "engine/io/Device.h"
#include "engine/io/FileUtil.h"
#include "engine/render/ScreenRenderer.h"
#include "engine/render/Window.h"
#include "engine/ui/InputScript.h"

namespace app {

Presentation::Presentation(engine::Engine& engine, const Options& options)
    : engine_(engine), options_(options) {
    if (options.input) {
        input_ = engine::InputScript::Parse(engine::file::ReadText(*options.input),
                                            options.input->string());
        if (!options.inputLater) StartInput();
    }
    int width = engine::Device::ScreenWidth(), height = engine::Device::ScreenHeight();
    if (options.window) {
        window_ = std::make_unique<engine::Window>(engine, width, height, "gamehost");
        renderer_ = &window_->Renderer();
    } else if (options.screenshot) {
        headless_ = engine::ScreenRenderer::CreateHeadless(width, height);
        renderer_ = headless_.get();
    }
}

Presentation::~Presentation() = default;

void Presentation::StartInput() {
    if (input_) input_->Attach(engine_);
    input_.reset();
}

void Presentation::Finish() {
    if (!options_.screenshot) return;
    renderer_->Render(engine_);
    renderer_->WritePng(*options_.screenshot);
    std::cerr << "wrote the screenshot " << options_.screenshot->string() << "\n";
}

}  // namespace app
