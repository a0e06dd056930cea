#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "engine/media/Voice.h"

namespace engine {

// Sums every playing voice into float stereo at the device rate.
//
// Threads: the main thread hands voices over through a short-locked list and turns their
// controls through atomics; Mix runs on the device's thread (or, for the null device, on the
// thread that advances it) and is the only code that reads samples or retires voices. Retired
// voices go back to the main thread to be freed, so the mixing thread never releases a decoder.
class Mixer {
public:
    explicit Mixer(int rate) : rate_(rate) {}

    int rate() const { return rate_; }

    // Main thread. The voice starts with the next block mixed.
    void Add(std::shared_ptr<Voice> voice);
    // Main thread: frees the voices that have finished.
    void Collect();

    // The mixing thread: `frames` stereo frames of `out`, overwritten.
    void Mix(float* out, int frames);

    // The listener's master volume and pause, applied after the sum.
    std::atomic<float> masterVolume{1};
    std::atomic<bool> masterPaused{false};

    // Sees every block after it is mixed, on the mixing thread. Set before the device starts.
    using Tap = std::function<void(std::span<const float> block)>;
    void SetTap(Tap tap) { tap_ = std::move(tap); }

    int64_t FramesMixed() const { return framesMixed_.load(std::memory_order_relaxed); }
    // Voices handed over and not yet retired.
    size_t ActiveVoices() const;

private:
    int rate_;
    mutable std::mutex lock_;
    std::vector<std::shared_ptr<Voice>> incoming_;  // guarded by lock_
    std::vector<std::shared_ptr<Voice>> retired_;   // guarded by lock_
    std::vector<std::shared_ptr<Voice>> playing_;   // the mixing thread's own
    std::atomic<size_t> playingCount_{0};
    std::atomic<int64_t> framesMixed_{0};
    float masterGain_ = -1;
    Tap tap_;
};

}  // namespace engine
