#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/media/AudioDevice.h"
#include "engine/media/Mixer.h"

namespace engine {

class Engine;
class WavWriter;

// The engine's sound output for one run: a device and the mixer that feeds it, advanced by
// the engine's frames. Audio sources find it through Current(); with none, they keep their
// state and play nothing.
//
// Threads: the main thread owns this object, starts voices and turns their controls; the
// device's thread runs the mixer and touches nothing but voices and the capture file; the two
// meet only in the mixer's short-locked hand-over list and the voices' atomics.
class AudioSystem {
public:
    struct Options {
        std::string device = "null";  // "null" or "sdl"
        int rate = 48000;
        // Everything the mixer produces, as a float stereo WAV file.
        std::optional<std::filesystem::path> capture;
    };

    // Throws std::runtime_error when the device or the capture file cannot open. Must be
    // destroyed before `engine`.
    AudioSystem(Engine& engine, const Options& options);
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // The most recently created system still alive, or null.
    static AudioSystem* Current();

    Mixer& mixer() { return *mixer_; }
    AudioDevice& device() { return *device_; }
    int rate() const { return mixer_->rate(); }

    // Listens in on every mixed block, beside the capture file; for tests and tools on the
    // null device, whose blocks are mixed on the calling thread.
    void SetTap(Mixer::Tap tap) { tap_ = std::move(tap); }

private:
    Engine& engine_;
    std::unique_ptr<AudioDevice> device_;
    std::unique_ptr<Mixer> mixer_;
    std::unique_ptr<WavWriter> capture_;
    Mixer::Tap tap_;
    int hook_ = 0;
    AudioSystem* previous_ = nullptr;
};

}  // namespace engine
