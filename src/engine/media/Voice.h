#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/media/AudioDecoder.h"

namespace engine {

// One sound being played: its samples and the controls the main thread turns.
//
// The main thread writes the controls (atomics) and reads the published position; the mixing
// thread alone reads the samples, moves the position and decides that the voice has finished.
// A stream's decoder is touched by the mixing thread only once the voice has been handed over.
class Voice {
public:
    explicit Voice(std::shared_ptr<const PcmBuffer> pcm);
    // `frames` is the stream's length when known (0 when not), for looping times.
    Voice(std::unique_ptr<AudioDecoder> stream, int64_t frames);

    // --- controls: any thread --------------------------------------------------------------
    std::atomic<float> volume{1};
    std::atomic<float> pitch{1};
    std::atomic<bool> loop{false};
    std::atomic<bool> paused{false};
    // Fades out over a few milliseconds and finishes; a cut to silence would click.
    void Stop() { stopped_.store(true, std::memory_order_relaxed); }
    // Jumps to a point of the clip (whole clips only; streams start over at 0).
    void Seek(double seconds);

    // --- state: any thread -----------------------------------------------------------------
    bool Finished() const { return finished_.load(std::memory_order_acquire); }
    // Seconds into the clip; a loop counts from its start again.
    double Time() const;
    int64_t SamplePosition() const;
    int rate() const { return rate_; }

    // --- the mixing thread -----------------------------------------------------------------
    // Adds this voice into `frames` stereo frames of `out` at the device rate.
    void MixInto(float* out, int frames, int deviceRate);

    // Gain changes reach their target over this many frames, so that volume, pause and stop
    // never step the waveform.
    static constexpr int kRampFrames = 128;

private:
    bool FrameAt(int64_t index, float& l, float& r);
    bool EnsureStream(int64_t last);

    std::shared_ptr<const PcmBuffer> pcm_;
    std::unique_ptr<AudioDecoder> stream_;
    // A stream's decoded samples: frames [windowStart_, windowStart_ + window_.size() / 2) of
    // the sequence it plays (which, looping, runs on through each pass).
    std::vector<float> window_;
    int64_t windowStart_ = 0;
    std::atomic<int64_t> passFrames_{0};  // a stream's length, once known
    int64_t passDecoded_ = 0;
    bool streamDone_ = false;

    int rate_ = 0;
    double position_ = 0;  // in source frames; the mixing thread's own copy
    float gain_ = -1;      // <0: not started, jumps to the target at the first frame
    std::atomic<double> published_{0};
    std::atomic<double> seekTo_{-1};
    std::atomic<bool> stopped_{false};
    std::atomic<bool> finished_{false};
};

}  // namespace engine
