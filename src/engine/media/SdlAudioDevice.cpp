/*
 * Opens a sound card through SDL and feeds it from the mixer. The device opens paused; Start
 * attaches the mixer and unpauses it, after which SDL's audio thread asks Callback for each block.
 */
#include "engine/media/SdlAudioDevice.h"

#include <stdexcept>
#include <string>

#include "engine/media/Mixer.h"
#include "engine/render/Sdl.h"

namespace engine {

SdlAudioDevice::SdlAudioDevice(int rate) {
    if (sdl::SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        throw std::runtime_error(std::string("cannot start SDL audio: ") + sdl::SDL_GetError());
    SDL_AudioSpec want{}, have{};
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    // About 21 ms at 48 kHz: short enough for a click to follow the tap, long enough that a
    // busy machine does not starve the card.
    want.samples = 1024;
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = this;
    // Only the rate may differ from the request; SDL converts format and channels, so the callback
    // can count on float stereo.
    device_ = sdl::SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) {
        // Copied before SDL shuts down, as later SDL calls may replace the error text.
        std::string reason = sdl::SDL_GetError();
        sdl::SDL_QuitSubSystem(SDL_INIT_AUDIO);
        throw std::runtime_error("cannot open an audio device: " + reason);
    }
    rate_ = have.freq;
}

SdlAudioDevice::~SdlAudioDevice() {
    // Closing waits for a running callback, so none uses this object afterwards.
    sdl::SDL_CloseAudioDevice(device_);
    sdl::SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::Start(Mixer& mixer) {
    // The lock keeps the callback out while the pointer changes.
    sdl::SDL_LockAudioDevice(device_);
    mixer_ = &mixer;
    sdl::SDL_UnlockAudioDevice(device_);
    sdl::SDL_PauseAudioDevice(device_, 0);
}

void SdlAudioDevice::Callback(void* self, uint8_t* stream, int bytes) {
    auto* device = static_cast<SdlAudioDevice*>(self);
    auto* out = reinterpret_cast<float*>(stream);
    // A stereo frame is 8 bytes, so 8192 bytes are 1024 frames.
    int frames = bytes / static_cast<int>(2 * sizeof(float));
    if (!device->mixer_) {
        sdl::SDL_memset(stream, 0, static_cast<size_t>(bytes));
        return;
    }
    device->mixer_->Mix(out, frames);
}

}  // namespace engine
