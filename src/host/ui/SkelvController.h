#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/ScriptFunction.h"
#include "engine/skeletal/SkeletonGraphic.h"

namespace host {

// Scripts' handle on a skeleton drawn by the node's skeletal graphic: plays animations on its
// tracks and passes the animation state's notifications on to the script callbacks, each
// with the track entry (and, for an event, the event).
class SkelvController : public engine::Behaviour {
    GH_TYPE_BODY(SkelvController)

public:
    engine::ScriptFunctionRef onStart;
    engine::ScriptFunctionRef onComplete;
    engine::ScriptFunctionRef onEnd;
    engine::ScriptFunctionRef onInterrupt;
    engine::ScriptFunctionRef onEvent;

    // Track 0, replacing what plays there.
    void Play(const std::string& aniname, bool loop);
    // Track 0, after `delay` seconds of the entry before it (or after its end for 0).
    void AddAnim(const std::string& aniname, bool loop, float delay);
    engine::skeletal::TrackEntry* Play_Track(const std::string& aniname, bool loop, int track);
    engine::skeletal::TrackEntry* AddAnim_Track(const std::string& aniname, bool loop, float delay,
                                                int track);
    engine::skeletal::TrackEntry* Current(int track);
    void Clear(int track);
    // Slots only: bones keep their pose.
    void SetupPose();
    // A flag equal to the stored one changes nothing; a different one flips the skeleton.
    void SetFlipX(bool flag);
    void SetFlipY(bool flag);
    bool GetFlipX() const { return flipX_; }
    bool GetFlipY() const { return flipY_; }
    void Pause();
    void Reboot();
    void SetRay(bool flag);
    void SetTimeUnscale(bool flag);
    // Tweens the graphic's colour to `color` over `time` seconds.
    void SkelvDoFade(engine::Color color, float time);

    float GetTimescale() const;
    void SetTimescale(float scale);
    engine::skeletal::SkeletonGraphic* GetSkelv() const { return graphic_.Get(); }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // The graphic, found (and subscribed to) on first need when it came after this component.
    engine::skeletal::SkeletonGraphic* Graphic();
    engine::skeletal::AnimationState* State();
    void Notify(engine::skeletal::AnimationState::EventType type,
                engine::skeletal::TrackEntry* entry, engine::skeletal::Event* event);

    engine::Ref<engine::skeletal::SkeletonGraphic> graphic_;
    int listener_ = 0;
    bool flipX_ = false;
    bool flipY_ = false;
};

}  // namespace host
