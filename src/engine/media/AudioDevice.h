#pragma once

#include <memory>
#include <string>

namespace engine {

class Mixer;

// Where mixed sound goes. A real device pulls blocks from the mixer on its own thread; the
// null device mixes only when the engine clock advances it, so headless runs hear the same
// samples at the same frame every time.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual const char* name() const = 0;
    virtual int rate() const = 0;
    // Begins pulling from `mixer`, which outlives the device.
    virtual void Start(Mixer& mixer) = 0;
    // The engine clock moved on by `seconds` of real time.
    virtual void Advance(double seconds) {}

    // "null" or "sdl". Throws std::runtime_error when the device cannot open.
    static std::unique_ptr<AudioDevice> Create(const std::string& name, int rate);
};

// Consumes samples in step with the engine clock; the rounding error never accumulates,
// because the count mixed so far is derived from the total time.
class NullAudioDevice : public AudioDevice {
public:
    explicit NullAudioDevice(int rate) : rate_(rate) {}
    const char* name() const override { return "null"; }
    int rate() const override { return rate_; }
    void Start(Mixer& mixer) override { mixer_ = &mixer; }
    void Advance(double seconds) override;

private:
    int rate_;
    Mixer* mixer_ = nullptr;
    double clock_ = 0;
    int64_t mixed_ = 0;
};

}  // namespace engine
