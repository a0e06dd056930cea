#include "engine/media/Voice.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace engine {
namespace {
constexpr size_t kStreamChunk = 4096;
// Frames kept behind the play position before a stream's window is trimmed.
constexpr int64_t kStreamKeep = 4 * static_cast<int64_t>(kStreamChunk);
constexpr float kMinPitch = 0.01f;
}  // namespace

Voice::Voice(std::shared_ptr<const PcmBuffer> pcm) : pcm_(std::move(pcm)), rate_(pcm_->rate) {}

Voice::Voice(std::unique_ptr<AudioDecoder> stream, int64_t frames)
    : stream_(std::move(stream)), passFrames_(frames), rate_(stream_->rate()) {}

void Voice::Seek(double seconds) {
    seekTo_.store(std::max(0.0, seconds) * rate_, std::memory_order_relaxed);
    published_.store(std::max(0.0, seconds) * rate_, std::memory_order_relaxed);
}

double Voice::Time() const {
    return static_cast<double>(SamplePosition()) / rate_;
}

int64_t Voice::SamplePosition() const {
    auto at = static_cast<int64_t>(published_.load(std::memory_order_relaxed));
    int64_t length = pcm_ ? pcm_->FrameCount() : passFrames_.load(std::memory_order_relaxed);
    return length > 0 ? at % length : at;
}

// Decodes until frame `last` of the sequence is in the window; false when the sound has ended
// before it. A looping stream rewinds at its end and carries on in the same window, so the
// loop point has neither a gap nor a seam.
bool Voice::EnsureStream(int64_t last) {
    while (windowStart_ + static_cast<int64_t>(window_.size() / 2) <= last) {
        if (streamDone_) return false;
        size_t got = stream_->Read(window_, kStreamChunk);
        passDecoded_ += static_cast<int64_t>(got);
        if (got > 0) continue;
        if (!loop.load(std::memory_order_relaxed) || passDecoded_ == 0) {
            streamDone_ = true;
            return false;
        }
        // What was decoded is the truth; the header's count is only an estimate.
        passFrames_ = passDecoded_;
        passDecoded_ = 0;
        try {
            stream_->Rewind();
        } catch (const std::exception&) {
            // It opened once from the same bytes; if it cannot again the sound simply ends.
            streamDone_ = true;
            return false;
        }
    }
    return true;
}

bool Voice::FrameAt(int64_t index, float& l, float& r) {
    if (pcm_) {
        int64_t length = pcm_->FrameCount();
        if (index >= length) {
            if (!loop.load(std::memory_order_relaxed)) return false;
            index %= length;
        }
        l = pcm_->samples[static_cast<size_t>(index) * 2];
        r = pcm_->samples[static_cast<size_t>(index) * 2 + 1];
        return true;
    }
    if (!EnsureStream(index)) return false;
    size_t at = static_cast<size_t>(index - windowStart_) * 2;
    l = window_[at];
    r = window_[at + 1];
    return true;
}

void Voice::MixInto(float* out, int frames, int deviceRate) {
    if (finished_.load(std::memory_order_relaxed)) return;
    bool stopping = stopped_.load(std::memory_order_relaxed);
    bool isPaused = paused.load(std::memory_order_relaxed);
    float target = stopping || isPaused ? 0.0f : std::max(0.0f, volume.load());
    if (gain_ < 0) gain_ = target;
    if (stopping && gain_ == 0) {
        finished_.store(true, std::memory_order_release);
        return;
    }
    if (isPaused && gain_ == 0) return;  // holds its place
    if (double seek = seekTo_.exchange(-1, std::memory_order_relaxed); seek >= 0 && pcm_)
        position_ = seek;
    if (pcm_ && pcm_->FrameCount() == 0) {
        finished_.store(true, std::memory_order_release);
        return;
    }
    double step = static_cast<double>(rate_) / deviceRate * std::max(kMinPitch, pitch.load());
    float rampStep = 1.0f / kRampFrames;
    bool ended = false;
    for (int i = 0; i < frames; ++i) {
        auto i0 = static_cast<int64_t>(position_);
        float l0, r0, l1, r1;
        if (!FrameAt(i0, l0, r0)) {
            ended = true;
            break;
        }
        // The frame after the last is the first again when looping, silence otherwise, so the
        // tail fades into the loop or into nothing without a jump.
        if (!FrameAt(i0 + 1, l1, r1)) l1 = r1 = 0;
        auto frac = static_cast<float>(position_ - static_cast<double>(i0));
        float delta = std::clamp(target - gain_, -rampStep, rampStep);
        gain_ += delta;
        out[2 * i] += (l0 + (l1 - l0) * frac) * gain_;
        out[2 * i + 1] += (r0 + (r1 - r0) * frac) * gain_;
        position_ += step;
        if (gain_ == 0 && (stopping || isPaused)) {
            ended = stopping;
            break;
        }
    }
    if (pcm_ && loop.load(std::memory_order_relaxed))
        position_ = std::fmod(position_, static_cast<double>(pcm_->FrameCount()));
    if (stream_ && windowStart_ + kStreamKeep < static_cast<int64_t>(position_)) {
        auto drop = static_cast<int64_t>(position_) - windowStart_ - 2;
        drop = std::min<int64_t>(drop, static_cast<int64_t>(window_.size() / 2));
        window_.erase(window_.begin(), window_.begin() + static_cast<ptrdiff_t>(drop * 2));
        windowStart_ += drop;
    }
    published_.store(position_, std::memory_order_relaxed);
    if (ended) finished_.store(true, std::memory_order_release);
}

}  // namespace engine
