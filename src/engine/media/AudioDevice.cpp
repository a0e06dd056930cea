/*
 * Picks the output by name and gives the null device its mixing loop: elapsed time becomes a total
 * of frames due, and the mixer runs until that many are mixed.
 */
#include "engine/media/AudioDevice.h"

#include <cmath>
#include <stdexcept>
#include <vector>

#include "engine/media/Mixer.h"
#include "engine/media/SdlAudioDevice.h"

namespace engine {

std::unique_ptr<AudioDevice> AudioDevice::Create(const std::string& name, int rate) {
    if (name == "null") return std::make_unique<NullAudioDevice>(rate);
    if (name == "sdl") return std::make_unique<SdlAudioDevice>(rate);
    throw std::runtime_error("unknown audio device '" + name + "' (null or sdl)");
}

void NullAudioDevice::Advance(double seconds) {
    if (!mixer_ || seconds <= 0) return;
    clock_ += seconds;
    // At 48000 Hz, 0.1 s makes 4800 frames due: four blocks of 1024, then one of 704.
    auto due = static_cast<int64_t>(std::llround(clock_ * rate_));
    constexpr int kBlock = 1024;
    static thread_local std::vector<float> block(kBlock * 2);
    while (mixed_ < due) {
        int n = static_cast<int>(std::min<int64_t>(kBlock, due - mixed_));
        mixer_->Mix(block.data(), n);
        mixed_ += n;
    }
}

}  // namespace engine
