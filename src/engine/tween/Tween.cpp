/*
 * Runs one tween's clock: time goes in, eased fractions and callbacks come out. Advance() spends
 * the delay, starts the tween and hands the new time to MoveTo(), which works out loop and
 * fraction, calls the subclass's Apply() and then fires the callbacks. Complete(), Goto() and a
 * sequence's RenderAsChild() reach the same MoveTo() after StartIfNeeded(), since Apply() relies
 * on what Startup() took. Callbacks may kill the tween, so Advance() and MoveTo() read killed_
 * again after firing them.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "engine/core/Log.h"
#include "engine/tween/Sequence.h"

namespace engine {

Tween::Tween() = default;
Tween::~Tween() = default;

Tween* Tween::SetEase(Ease ease) {
    ease_ = ease;
    curve_ = nullptr;
    return this;
}

Tween* Tween::SetEase(Ease ease, float overshoot) {
    // Goes first, as it drops a custom curve. The number then lands in one field: amplitude_ for
    // an elastic ease, overshoot_ for the others.
    SetEase(ease);
    (IsElastic(ease) ? amplitude_ : overshoot_) = overshoot;
    return this;
}

Tween* Tween::SetEase(Ease ease, float amplitude, float period) {
    SetEase(ease);
    amplitude_ = amplitude;
    period_ = period;
    return this;
}

Tween* Tween::SetEase(EaseCurve curve) {
    // Tested before the move below empties `curve`. No curve means Unset, which EasedAt() answers
    // with DefaultEase().
    ease_ = curve ? Ease::Custom : Ease::Unset;
    curve_ = std::move(curve);
    return this;
}

Tween* Tween::SetLoops(int loops, LoopType type) {
    // -3 becomes -1, 0 becomes 1 and 4 stays 4.
    loops_ = loops < 0 ? -1 : std::max(loops, 1);
    if (parent_ && loops_ < 0) loops_ = 1;
    loopType_ = type;
    return this;
}

Tween* Tween::SetDelay(float seconds) {
    delay_ = std::max(seconds, 0.0f);
    return this;
}

Tween* Tween::SetId(std::string id) {
    id_ = std::move(id);
    return this;
}

Tween* Tween::SetTarget(Object* target) {
    // Kept apart from the weak pointer so TargetGone() can tell a tween that never had a target
    // from one whose target was destroyed.
    hasTarget_ = target != nullptr;
    target_ = target ? target->weak_from_this() : std::weak_ptr<Object>();
    return this;
}

Tween* Tween::SetAutoKill(bool autoKill) {
    autoKill_ = autoKill;
    return this;
}

Tween* Tween::SetRelative(bool relative) {
    relative_ = relative;
    return this;
}

Tween* Tween::SetSpeedBased(bool speedBased) {
    speedBased_ = speedBased;
    return this;
}

Tween* Tween::SetUpdate(bool unscaledTime) {
    unscaled_ = unscaledTime;
    return this;
}

Tween* Tween::OnStart(TweenCallback cb) {
    onStart_ = std::move(cb);
    return this;
}
Tween* Tween::OnPlay(TweenCallback cb) {
    onPlay_ = std::move(cb);
    return this;
}
Tween* Tween::OnUpdate(TweenCallback cb) {
    onUpdate_ = std::move(cb);
    return this;
}
Tween* Tween::OnStepComplete(TweenCallback cb) {
    onStepComplete_ = std::move(cb);
    return this;
}
Tween* Tween::OnComplete(TweenCallback cb) {
    onComplete_ = std::move(cb);
    return this;
}
Tween* Tween::OnKill(TweenCallback cb) {
    onKill_ = std::move(cb);
    return this;
}

Object* Tween::GetTarget() const {
    auto t = target_.lock();
    return t && !t->IsDestroyed() ? t.get() : nullptr;
}

bool Tween::TargetGone() const {
    return hasTarget_ && GetTarget() == nullptr;
}

float Tween::Duration(bool includeLoops) const {
    if (!includeLoops) return duration_;
    return loops_ < 0 ? -1 : duration_ * static_cast<float>(loops_);
}

float Tween::Elapsed(bool includeLoops) const {
    if (includeLoops) return elapsed_;
    // At the end completedLoops_ counts the last loop too: for 3 loops of 2 s, 6 - 2 * 3 would
    // give 0, not 2. At 5 s the line below gives 5 - 2 * 2 = 1.
    if (complete_) return duration_;
    return elapsed_ - duration_ * static_cast<float>(completedLoops_);
}

float Tween::EasedAt(float fraction) const {
    if (ease_ == Ease::Custom && curve_) return curve_(std::clamp(fraction, 0.0f, 1.0f));
    return Evaluate(ease_ == Ease::Unset ? DefaultEase() : ease_, fraction, overshoot_, amplitude_,
                    period_);
}

void Tween::Fire(const TweenCallback& cb) {
    if (!cb) return;
    // A failing callback is one fault of one tween, not of the frame or of the other tweens.
    try {
        cb();
    } catch (const std::exception& e) {
        Log::Error(std::string("tween callback failed: ") + e.what());
    }
}

bool Tween::StartIfNeeded() {
    if (started_) return true;
    if (TargetGone() || !Startup()) {
        Kill(false);
        return false;
    }
    started_ = true;
    return true;
}

void Tween::Advance(float dt) {
    if (killed_ || !playing_) return;
    if (delayElapsed_ < delay_) {
        delayElapsed_ += dt;
        if (delayElapsed_ < delay_) return;
        // Time beyond the delay goes to the first loop: with a delay of 0.5 and 0.4 already spent,
        // a step of 0.2 leaves 0.1 to play.
        dt = delayElapsed_ - delay_;
        delayElapsed_ = delay_;
    }
    if (!StartIfNeeded()) return;
    if (!startFired_) {
        startFired_ = true;
        Fire(onStart_);
        if (killed_) return;
        Fire(onPlay_);
        if (killed_) return;
    }
    MoveTo(elapsed_ + dt, true);
}

void Tween::MoveTo(float t, bool fromUpdate) {
    t = std::max(t, 0.0f);
    bool endless = loops_ < 0;
    float total = endless ? std::numeric_limits<float>::infinity() : Duration(true);
    // A tween of no length ends at once, even when told to loop for ever.
    bool finish = duration_ <= 0 || t >= total;
    int before = completedLoops_;
    int loop;
    float pos;
    if (finish) {
        // The end belongs to the last loop. With 3 loops of 2 s, t = 6 gives loop 2 at position 2;
        // the division below would give a fourth loop at position 0.
        completedLoops_ = endless ? before + 1 : loops_;
        loop = completedLoops_ - 1;
        pos = duration_;
        if (!endless) t = total;
    } else {
        loop = static_cast<int>(std::floor(t / duration_));
        pos = t - duration_ * static_cast<float>(loop);
        completedLoops_ = loop;
        // Going back from the end reopens the tween, so it can complete, and report it, again.
        complete_ = false;
    }
    elapsed_ = t;

    float fraction = duration_ > 0 ? pos / duration_ : 1;
    // Reversed before easing, so the way back retraces the way out: 0.25 of loop 1 shows what 0.75
    // of loop 0 did.
    if (loopType_ == LoopType::Yoyo && loop % 2 == 1) fraction = 1 - fraction;
    Apply(EasedAt(fraction), loop);
    if (killed_) return;
    Fire(onUpdate_);
    if (killed_) return;
    // One call for each loop end passed: a long step from 1 to 3 completed loops fires twice, a
    // step backwards not at all.
    for (int i = before; i < completedLoops_; ++i) {
        Fire(onStepComplete_);
        if (killed_) return;
    }
    if (!finish || complete_) return;
    complete_ = true;
    if (!parent_) playing_ = false;
    Fire(onComplete_);
    if (killed_) return;
    // Goto() and sequences pass false, so reaching the end through them leaves the tween alive.
    if (autoKill_ && !parent_ && fromUpdate) Kill(false);
}

void Tween::RenderAsChild(float t) {
    if (killed_ || !StartIfNeeded()) return;
    if (!startFired_) {
        startFired_ = true;
        Fire(onStart_);
        if (killed_) return;
    }
    MoveTo(t, false);
}

void Tween::ResetToStart() {
    if (started_) Apply(EasedAt(0), 0);
}

void Tween::Play() {
    if (killed_ || playing_ || complete_) return;
    playing_ = true;
    // Before the first start Advance() fires this callback itself; firing here too would double
    // it.
    if (startFired_) Fire(onPlay_);
}

void Tween::Pause() {
    playing_ = false;
}

void Tween::TogglePause() {
    if (playing_)
        Pause();
    else
        Play();
}

void Tween::Restart(bool includeDelay) {
    if (killed_) return;
    // started_ and startFired_ stay set, so a replay neither calls Startup() nor fires onStart_
    // again.
    ResetToStart();
    elapsed_ = 0;
    completedLoops_ = 0;
    complete_ = false;
    delayElapsed_ = includeDelay ? 0 : delay_;
    playing_ = true;
}

void Tween::Rewind() {
    if (killed_) return;
    ResetToStart();
    elapsed_ = 0;
    completedLoops_ = 0;
    complete_ = false;
    delayElapsed_ = 0;
    playing_ = false;
}

void Tween::Complete() {
    if (killed_ || complete_ || !StartIfNeeded()) return;
    startFired_ = true;
    // An endless tween completes at the end of the loop it is in.
    if (loops_ < 0) loops_ = completedLoops_ + 1;
    delayElapsed_ = delay_;
    MoveTo(Duration(true), true);
}

void Tween::Kill(bool complete) {
    if (killed_) return;
    if (complete) {
        bool autoKill = autoKill_;
        // Switched off so that Complete() does not kill the tween on its own; the kill happens
        // below, with the setting restored.
        autoKill_ = false;
        Complete();
        autoKill_ = autoKill;
        if (killed_) return;
    }
    // Set before the callback, so a Kill() from inside onKill_ returns at once.
    killed_ = true;
    playing_ = false;
    Fire(onKill_);
}

void Tween::Goto(float seconds, bool andPlay) {
    if (killed_ || !StartIfNeeded()) return;
    startFired_ = true;
    delayElapsed_ = delay_;
    MoveTo(seconds, false);
    playing_ = andPlay && !complete_;
}

}  // namespace engine
