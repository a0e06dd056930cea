#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/core/Component.h"

namespace engine {

// Plays keyframed clips on its node: one state at a time, each state a clip by its name. The
// default state (or else the first clip) starts with the component. A looping state wraps;
// a one-shot one holds its last pose and reports that it is done.
class Animator : public Behaviour {
    GH_TYPE_BODY(Animator)

public:
    // Numbers as scripts and templates give them.
    enum UpdateMode { Normal = 0, UnscaledTime = 2 };

    float speed = 1;
    int updateMode = Normal;
    std::string defaultState;

    void AddClip(std::shared_ptr<AnimationClip> clip);
    // Templates: a list of clips as AnimationClip::FromValue reads them.
    void SetClips(const Value& clips);
    std::vector<AnimationClip*> GetClips() const;

    // Starts a state from the beginning (or at a fraction of its length); an unknown name is
    // logged and changes nothing.
    void Play(const std::string& state);
    void Play(const std::string& state, float normalizedTime);
    // Freezes where it is; Play starts again.
    void Stop() { playing_ = false; }
    bool IsPlaying() const { return playing_; }
    const std::string& GetCurrentState() const { return current_; }
    // Seconds into the state divided by its length; past 1 for a looping state that wrapped.
    float GetNormalizedTime() const;
    // Advances by `seconds` of its clock and shows the pose: the per-frame step, for tools.
    void Advance(float seconds);

protected:
    void Start() override;
    void Update() override;

private:
    AnimationClip* Find(const std::string& state) const;

    std::vector<std::shared_ptr<AnimationClip>> clips_;
    std::string current_;
    float time_ = 0;
    bool playing_ = false;
};

}  // namespace engine
