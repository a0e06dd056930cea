#pragma once

#include <cstdint>

#include "engine/media/AudioDevice.h"

namespace engine {

// The desktop's sound card through SDL: SDL's audio thread calls the mixer for each block.
class SdlAudioDevice : public AudioDevice {
public:
    // Throws std::runtime_error with SDL's reason when no output device opens.
    explicit SdlAudioDevice(int rate);
    ~SdlAudioDevice() override;
    const char* name() const override { return "sdl"; }
    int rate() const override { return rate_; }
    void Start(Mixer& mixer) override;

private:
    static void Callback(void* self, uint8_t* stream, int bytes);

    uint32_t device_ = 0;
    int rate_ = 0;
    Mixer* mixer_ = nullptr;
};

}  // namespace engine
