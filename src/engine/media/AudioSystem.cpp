#include "engine/media/AudioSystem.h"

#include "engine/core/Engine.h"
#include "engine/media/WavWriter.h"

namespace engine {
namespace {
AudioSystem* current = nullptr;
}

AudioSystem::AudioSystem(Engine& engine, const Options& options) : engine_(engine) {
    device_ = AudioDevice::Create(options.device, options.rate);
    mixer_ = std::make_unique<Mixer>(device_->rate());
    if (options.capture) capture_ = std::make_unique<WavWriter>(*options.capture, rate());
    mixer_->SetTap([this](std::span<const float> block) {
        if (capture_) capture_->Write(block);
        if (tap_) tap_(block);
    });
    // Sound follows the real clock, not the game's time scale: a slowed game still plays
    // its music at speed.
    hook_ = engine_.AddPhaseHook(FramePhase::Input, [this] {
        device_->Advance(engine_.unscaledDeltaTime);
        mixer_->Collect();
    });
    device_->Start(*mixer_);
    previous_ = current;
    current = this;
}

AudioSystem::~AudioSystem() {
    engine_.RemovePhaseHook(hook_);
    // The device goes first, so that its thread is no longer in the mixer.
    device_.reset();
    if (current == this) current = previous_;
}

AudioSystem* AudioSystem::Current() {
    return current;
}

}  // namespace engine
