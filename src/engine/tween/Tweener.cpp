/*
 * Interpolates up to four floats between a start and an end value and hands the result to a
 * setter. Startup, or From before it, reads the current value through the getter. Startup then
 * fixes the per-component change, from which ValueAt computes each value that Apply writes.
 */
#include "engine/tween/Tweener.h"

#include <cmath>

namespace engine {

Tweener::Tweener(Getter get, Setter set, TweenValue end, float duration)
    : get_(std::move(get)), set_(std::move(set)), end_(end) {
    duration_ = std::max(duration, 0.0f);
    start_.size = change_.size = end.size;
}

Tweener* Tweener::From(bool relative) {
    // A second call would read back the value just written and swap the ends again.
    if (started_ || from_) return this;
    TweenValue current;
    if (!Read(current)) return this;
    TweenValue from = end_;
    if (relative)
        for (int i = 0; i < end_.size; ++i) from.v[i] = current.v[i] + end_.v[i];
    start_ = from;
    end_ = current;
    start_.size = end_.size = from.size;
    from_ = true;
    Write(start_);
    return this;
}

Tweener* Tweener::SetShortestAngles(bool shortest) {
    shortestAngles_ = shortest;
    return this;
}

bool Tweener::Startup() {
    if (!from_) {
        TweenValue current;
        if (!Read(current)) return false;
        for (int i = 0; i < end_.size; ++i) {
            start_.v[i] = current.v[i];
            if (relative_) end_.v[i] += current.v[i];
        }
    }
    float length = 0;
    for (int i = 0; i < end_.size; ++i) {
        // From 350 to 10 the difference is -340, whose remainder is 20, so the end becomes 370.
        if (shortestAngles_) end_.v[i] = start_.v[i] + std::remainder(end_.v[i] - start_.v[i], 360.0f);
        change_.v[i] = end_.v[i] - start_.v[i];
        length += change_.v[i] * change_.v[i];
    }
    // A speed-based tween was given units per second where the duration goes.
    if (speedBased_) duration_ = duration_ > 0 ? std::sqrt(length) / duration_ : 0;
    return true;
}

TweenValue Tweener::ValueAt(float eased, int loop) const {
    // With start 0, change 10, loop 2 and eased 0.5, an incremental tween gives 25.
    float k = loopType_ == LoopType::Incremental ? static_cast<float>(loop) : 0;
    TweenValue v = start_;
    for (int i = 0; i < end_.size; ++i) v.v[i] = start_.v[i] + change_.v[i] * (k + eased);
    return v;
}

void Tweener::Apply(float eased, int loop) {
    Write(ValueAt(eased, loop));
}

void Tweener::ResetToStart() {
    // Before either has happened start_ holds only zeros, which must not reach the setter.
    if (started_ || from_) Write(start_);
}

}  // namespace engine
