/*
 * Keeps a list of named clips and a clock, and poses the node by sampling the current clip at that
 * clock. Start picks the first state, Update hands the frame's delta to Advance, and Advance moves
 * the clock and samples. The current state is held as a name and looked up again on use, so
 * replacing the clips can leave it matching nothing, and Advance then does nothing.
 */
#include "engine/animation/Animator.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

GH_TYPE(Animator, "Animator") {
    t.Namespace("engine");
    t.Base<Behaviour>().Component();
    t.Field("speed", &Animator::speed);
    t.Field("updateMode", &Animator::updateMode);
    t.Field("defaultState", &Animator::defaultState);
    t.Property("clips", &Animator::GetClips, &Animator::SetClips);
    t.Method("Play", static_cast<void (Animator::*)(const std::string&)>(&Animator::Play));
    t.Method("Play", static_cast<void (Animator::*)(const std::string&, float)>(&Animator::Play));
    t.Method("Stop", &Animator::Stop);
    t.Method("IsPlaying", &Animator::IsPlaying);
    t.Property("currentState", &Animator::GetCurrentState);
    t.Property("normalizedTime", &Animator::GetNormalizedTime);
}

void Animator::AddClip(std::shared_ptr<AnimationClip> clip) {
    if (clip) clips_.push_back(std::move(clip));
}

void Animator::SetClips(const Value& clips) {
    clips_.clear();
    if (clips.IsNil()) return;
    if (!clips.IsList()) throw std::invalid_argument("clips must be a list of clips");
    for (const Value& c : clips.AsList()) {
        // An entry that is already an AnimationClip is shared, not copied; other values go through
        // FromValue.
        if (auto* existing = dynamic_cast<AnimationClip*>(c.IsObject() ? c.AsObject() : nullptr))
            AddClip(std::static_pointer_cast<AnimationClip>(existing->shared_from_this()));
        else
            AddClip(AnimationClip::FromValue(c));
    }
}

std::vector<AnimationClip*> Animator::GetClips() const {
    std::vector<AnimationClip*> out;
    for (const auto& c : clips_) out.push_back(c.get());
    return out;
}

AnimationClip* Animator::Find(const std::string& state) const {
    for (const auto& c : clips_)
        if (c->GetName() == state) return c.get();
    return nullptr;
}

void Animator::Play(const std::string& state) {
    Play(state, 0);
}

void Animator::Play(const std::string& state, float normalizedTime) {
    AnimationClip* clip = Find(state);
    if (!clip) {
        Log::Warning("Animator on '" + (GetNode() ? GetNode()->GetPath() : "?") +
                     "': no state '" + state + "'");
        return;
    }
    current_ = state;
    // Half of a 2-second clip puts the clock at 1 second. The sample below shows that pose at
    // once, without waiting for the next Update.
    time_ = normalizedTime * clip->length;
    playing_ = true;
    clip->SampleAt(GetNode(), time_);
}

float Animator::GetNormalizedTime() const {
    AnimationClip* clip = Find(current_);
    return clip && clip->length > 0 ? time_ / clip->length : 0;
}

void Animator::Start() {
    // A Play made before Start has already set current_, so the default does not override it.
    if (!current_.empty() || clips_.empty()) return;
    Play(defaultState.empty() ? clips_.front()->GetName() : defaultState);
}

void Animator::Update() {
    Engine& e = GetEngine();
    Advance(updateMode == UnscaledTime ? e.unscaledDeltaTime : e.deltaTime);
}

void Animator::Advance(float seconds) {
    AnimationClip* clip = Find(current_);
    if (!playing_ || !clip) return;
    time_ += seconds * speed;
    float at = time_;
    if (clip->length <= 0) {
        at = 0;
    } else if (clip->loop) {
        // fmod keeps the sign: with length 2, a clock of 5 gives 1, while -0.5 (from a negative
        // speed) stays -0.5 and the next line lifts it to 1.5. time_ itself is not wrapped.
        at = std::fmod(time_, clip->length);
        if (at < 0) at += clip->length;
    } else if (time_ >= clip->length) {
        at = clip->length;
        playing_ = false;
    }
    clip->SampleAt(GetNode(), at);
}

}  // namespace engine
