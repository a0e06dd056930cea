#include "app/Presentation.h"

#include <iostream>

#include "engine/core/Engine.h"
#include "engine/io/Device.h"
#include "engine/io/FileUtil.h"
#include "engine/render/SoftwareRenderer.h"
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
    if (options.screenshot || options.window)
        renderer_ = std::make_unique<engine::SoftwareRenderer>(engine::Device::ScreenWidth(),
                                                               engine::Device::ScreenHeight());
    if (options.window) window_ = std::make_unique<engine::Window>(engine, *renderer_, "gamehost");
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
