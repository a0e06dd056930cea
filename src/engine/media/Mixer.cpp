/*
 * Produces each output block: Mix takes in newly added voices, sums them, sets the finished ones
 * aside, then applies the master gain and shows the result to the tap. The lock covers only the
 * lists shared with the main thread, never the mixing itself.
 */
#include "engine/media/Mixer.h"

#include <algorithm>

namespace engine {

void Mixer::Add(std::shared_ptr<Voice> voice) {
    std::vector<std::shared_ptr<Voice>> freed;
    {
        std::lock_guard hold(lock_);
        incoming_.push_back(std::move(voice));
        freed.swap(retired_);
    }
}

void Mixer::Collect() {
    // Declared before the guard, so it is destroyed after the lock is released: freeing voices
    // does not hold up the mixing thread.
    std::vector<std::shared_ptr<Voice>> freed;
    std::lock_guard hold(lock_);
    freed.swap(retired_);
}

size_t Mixer::ActiveVoices() const {
    std::lock_guard hold(lock_);
    return incoming_.size() + playingCount_.load(std::memory_order_relaxed);
}

void Mixer::Mix(float* out, int frames) {
    {
        std::lock_guard hold(lock_);
        for (auto& v : incoming_) playing_.push_back(std::move(v));
        incoming_.clear();
    }
    std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
    bool paused = masterPaused.load(std::memory_order_relaxed);
    // A pause fades the sum out before the voices hold still.
    if (!paused || masterGain_ != 0)
        for (auto& voice : playing_) voice->MixInto(out, frames, rate_);
    // Finished voices move to the back in one pass, and the lock is taken only if there are some.
    auto done = std::stable_partition(playing_.begin(), playing_.end(),
                                      [](const auto& v) { return !v->Finished(); });
    if (done != playing_.end()) {
        std::lock_guard hold(lock_);
        for (auto it = done; it != playing_.end(); ++it) retired_.push_back(std::move(*it));
    }
    playing_.erase(done, playing_.end());
    playingCount_.store(playing_.size(), std::memory_order_relaxed);

    // The master volume ramps like a voice's, and the sum is clipped rather than wrapped.
    float target = paused ? 0.0f : std::max(0.0f, masterVolume.load(std::memory_order_relaxed));
    // The gain starts at -1, meaning not yet set: the first block takes the target at once instead
    // of fading in.
    if (masterGain_ < 0) masterGain_ = target;
    float rampStep = 1.0f / Voice::kRampFrames;
    for (int i = 0; i < frames; ++i) {
        // Moves at most one step per frame, so going from 0 to 1 takes kRampFrames frames, across
        // blocks if need be.
        masterGain_ += std::clamp(target - masterGain_, -rampStep, rampStep);
        out[2 * i] = std::clamp(out[2 * i] * masterGain_, -1.0f, 1.0f);
        out[2 * i + 1] = std::clamp(out[2 * i + 1] * masterGain_, -1.0f, 1.0f);
    }
    framesMixed_.fetch_add(frames, std::memory_order_relaxed);
    if (tap_) tap_(std::span<const float>(out, static_cast<size_t>(frames) * 2));
}

}  // namespace engine
