#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"
#include "engine/tween/Ease.h"

namespace engine {

class Sequence;
class TweenManager;

// How a tween repeats: from the start again, back and forth, or carrying on from where the
// last pass ended. Numbers are part of the script interface.
enum class LoopType { Restart = 0, Yoyo = 1, Incremental = 2 };

using TweenCallback = std::function<void()>;

// Something that changes over time, driven by the engine's frame: a tweener (one value) or a
// sequence (tweens and callbacks placed on a timeline).
//
// Life: a tween is created playing and advances from the next tween phase of the frame
// (right after the components' update): first its delay, then its loops. Start values are taken
// when the delay is over, so a tween created now and started later starts from what the value
// is then. A finished tween is killed unless auto-kill is off; a killed tween does nothing more
// and the manager lets go of it at the end of the tween phase: code that looks at a tween after
// it may have been killed holds it (a Ref<Tween> or shared_from_this()), as scripts do. Killing
// a tween inside one of its own callbacks stops it at once: no later callback of that update
// runs.
//
// Settings return the tween so calls chain: `DOMove(node, to, 1)->SetEase(Ease::OutBack)`.
// Settings other than the callbacks are read when the tween starts; change them before that.
class Tween : public Object {
    GH_TYPE_BODY(Tween)

public:
    ~Tween() override;

    // --- settings -------------------------------------------------------------------------
    Tween* SetEase(Ease ease);
    // The overshoot of back curves, the amplitude of elastic ones.
    Tween* SetEase(Ease ease, float overshoot);
    Tween* SetEase(Ease ease, float amplitude, float period);
    Tween* SetEase(EaseCurve curve);
    // loops: -1 for ever; 0 counts as 1. Inside a sequence, for ever counts as 1.
    Tween* SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween* SetDelay(float seconds);
    Tween* SetId(std::string id);
    // The object the tween animates: Kill(target) finds it, and it is killed (with its kill
    // callback, without its complete callback) once the target is destroyed.
    Tween* SetTarget(Object* target);
    Tween* SetAutoKill(bool autoKill);
    // The end value is an offset from the start value.
    Tween* SetRelative(bool relative = true);
    // The duration given was a speed, in units per second.
    Tween* SetSpeedBased(bool speedBased = true);
    // Unscaled time: the tween goes on while the engine's time scale is 0.
    Tween* SetUpdate(bool unscaledTime);
    float timeScale = 1;

    Tween* OnStart(TweenCallback cb);
    Tween* OnPlay(TweenCallback cb);
    Tween* OnUpdate(TweenCallback cb);
    Tween* OnStepComplete(TweenCallback cb);
    Tween* OnComplete(TweenCallback cb);
    Tween* OnKill(TweenCallback cb);

    // --- control --------------------------------------------------------------------------
    void Play();
    void Pause();
    void TogglePause();
    // Back to the start values, then plays again (its delay again when asked).
    void Restart(bool includeDelay = true);
    // Back to the start values, paused.
    void Rewind();
    // Jumps to the end values, with the complete callback (and the kill, when auto-kill is on).
    void Complete();
    // Stops for good; with complete = true it first jumps to the end values.
    void Kill(bool complete = false);
    // Moves to `seconds` of its loops (delay not counted).
    void Goto(float seconds, bool andPlay = false);

    // --- state ----------------------------------------------------------------------------
    bool IsActive() const { return !killed_; }
    bool IsPlaying() const { return playing_ && !killed_; }
    bool IsComplete() const { return complete_; }
    // One loop, or all of them (-1 when they never end).
    float Duration(bool includeLoops = true) const;
    // Seconds played, of the current loop or of all loops.
    float Elapsed(bool includeLoops = true) const;
    int CompletedLoops() const { return completedLoops_; }
    int Loops() const { return loops_; }
    float GetDelay() const { return delay_; }
    const std::string& GetId() const { return id_; }
    Object* GetTarget() const;
    bool IsUnscaled() const { return unscaled_; }
    bool IsInSequence() const { return parent_ != nullptr; }

protected:
    Tween();

    // Takes the start values; false when the target is gone (the tween is then killed).
    virtual bool Startup() { return true; }
    // Shows the state at `eased` (the eased fraction of one loop, 0..1 and beyond for
    // overshooting curves; a yoyo's way back already reversed) of loop `loop` (0-based).
    virtual void Apply(float eased, int loop) = 0;
    // Takes the first loop's start values again (restart, rewind); a sequence rewinds its
    // children.
    virtual void ResetToStart();
    virtual Ease DefaultEase() const { return Ease::OutQuad; }

    float EasedAt(float fraction) const;
    void Fire(const TweenCallback& cb);
    bool StartIfNeeded();

    float duration_ = 0;
    int loops_ = 1;
    LoopType loopType_ = LoopType::Restart;
    bool relative_ = false;
    bool speedBased_ = false;
    bool started_ = false;

private:
    friend class TweenManager;
    friend class Sequence;

    // Advances by `dt` seconds of its clock (delay first); returns false once killed.
    void Advance(float dt);
    // Moves the loops' clock to `t`: shows the values, fires update, step and complete.
    void MoveTo(float t, bool fromUpdate);
    // As a child of a sequence: moves to `t` of its own time line.
    void RenderAsChild(float t);
    bool TargetGone() const;

    Ease ease_ = Ease::Unset;
    EaseCurve curve_;
    float overshoot_ = kDefaultOvershoot;
    float amplitude_ = 1;
    float period_ = 0;
    float delay_ = 0;
    float delayElapsed_ = 0;
    float elapsed_ = 0;  // across loops, delay not counted
    int completedLoops_ = 0;
    bool playing_ = true;
    bool complete_ = false;
    bool killed_ = false;
    bool autoKill_ = true;
    bool unscaled_ = false;
    bool startFired_ = false;
    bool hasTarget_ = false;
    std::weak_ptr<Object> target_;
    std::string id_;
    Sequence* parent_ = nullptr;
    TweenCallback onStart_, onPlay_, onUpdate_, onStepComplete_, onComplete_, onKill_;
};

}  // namespace engine
