#include "host/ui/SkelvController.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/tween/Shortcuts.h"
#include "host/ui/ScriptCall.h"

namespace host {

using engine::skeletal::AnimationState;
using engine::skeletal::SkeletonGraphic;
using engine::skeletal::TrackEntry;

GH_TYPE(SkelvController, "SkelvController") {
    using C = SkelvController;
    t.Base<engine::Behaviour>().Component();
    t.Method("Play", &C::Play);
    t.Method("AddAnim", &C::AddAnim);
    t.Method("Play_Track", &C::Play_Track);
    t.Method("AddAnim_Track", &C::AddAnim_Track);
    t.Method("Current", &C::Current);
    t.Method("Clear", &C::Clear);
    t.Method("SetupPose", &C::SetupPose);
    t.Method("SetFlipX", &C::SetFlipX);
    t.Method("SetFlipY", &C::SetFlipY);
    t.Method("Pause", &C::Pause);
    t.Method("Reboot", &C::Reboot);
    t.Method("SetRay", &C::SetRay);
    t.Method("SetTimeUnscale", &C::SetTimeUnscale);
    t.Method("SkelvDoFade", &C::SkelvDoFade);
    t.Field("onStart", &C::onStart);
    t.Field("onComplete", &C::onComplete);
    t.Field("onEnd", &C::onEnd);
    t.Field("onInterrupt", &C::onInterrupt);
    t.Field("onEvent", &C::onEvent);
    t.Property("Skelv", &C::GetSkelv);
    t.Property("FlipX", &C::GetFlipX, &C::SetFlipX);
    t.Property("FlipY", &C::GetFlipY, &C::SetFlipY);
    t.Property("timescale", &C::GetTimescale, &C::SetTimescale);
}

void SkelvController::Awake() {
    Graphic();
}

SkeletonGraphic* SkelvController::Graphic() {
    if (SkeletonGraphic* g = graphic_.Get()) return g;
    SkeletonGraphic* g = GetComponent<SkeletonGraphic>();
    if (!g) return nullptr;
    graphic_ = g;
    listener_ = g->AddStateListener(
        [this](AnimationState::EventType type, TrackEntry* entry, engine::skeletal::Event* event) {
            Notify(type, entry, event);
        });
    return g;
}

AnimationState* SkelvController::State() {
    SkeletonGraphic* g = Graphic();
    AnimationState* state = g ? g->GetAnimationState() : nullptr;
    if (!state)
        engine::Log::Warning("SkelvController on " + (GetNode() ? GetNode()->GetPath() : "?") +
                             ": no skeleton to animate");
    return state;
}

void SkelvController::Notify(AnimationState::EventType type, TrackEntry* entry,
                             engine::skeletal::Event* event) {
    using E = AnimationState::EventType;
    switch (type) {
        case E::Start:
            ScriptCall(onStart, entry);
            break;
        case E::Interrupt:
            ScriptCall(onInterrupt, entry);
            break;
        case E::End:
            ScriptCall(onEnd, entry);
            break;
        case E::Complete:
            ScriptCall(onComplete, entry);
            break;
        case E::Event:
            ScriptCall(onEvent, entry, event);
            break;
        case E::Dispose:
            break;
    }
}

void SkelvController::OnDestroy() {
    if (SkeletonGraphic* g = graphic_.Get()) g->RemoveStateListener(listener_);
    onStart = onComplete = onEnd = onInterrupt = onEvent = nullptr;
}

void SkelvController::Play(const std::string& aniname, bool loop) {
    Play_Track(aniname, loop, 0);
}

void SkelvController::AddAnim(const std::string& aniname, bool loop, float delay) {
    AddAnim_Track(aniname, loop, delay, 0);
}

TrackEntry* SkelvController::Play_Track(const std::string& aniname, bool loop, int track) {
    AnimationState* state = State();
    return state ? state->SetAnimation(track, aniname, loop) : nullptr;
}

TrackEntry* SkelvController::AddAnim_Track(const std::string& aniname, bool loop, float delay,
                                           int track) {
    AnimationState* state = State();
    return state ? state->AddAnimation(track, aniname, loop, delay) : nullptr;
}

TrackEntry* SkelvController::Current(int track) {
    AnimationState* state = State();
    return state ? state->GetCurrent(track) : nullptr;
}

void SkelvController::Clear(int track) {
    if (AnimationState* state = State()) state->ClearTrack(track);
}

void SkelvController::SetupPose() {
    SkeletonGraphic* g = Graphic();
    if (g && g->GetSkeleton()) g->GetSkeleton()->SetSlotsToSetupPose();
}

void SkelvController::SetFlipX(bool flag) {
    if (flag == flipX_) return;
    flipX_ = flag;
    SkeletonGraphic* g = Graphic();
    if (!g || !g->GetSkeleton()) return;
    g->GetSkeleton()->scaleX = -g->GetSkeleton()->scaleX;
    g->GetSkeleton()->UpdateWorldTransform();
}

void SkelvController::SetFlipY(bool flag) {
    if (flag == flipY_) return;
    flipY_ = flag;
    SkeletonGraphic* g = Graphic();
    if (!g || !g->GetSkeleton()) return;
    g->GetSkeleton()->scaleY = -g->GetSkeleton()->scaleY;
    g->GetSkeleton()->UpdateWorldTransform();
}

void SkelvController::Pause() {
    if (SkeletonGraphic* g = Graphic()) g->freeze = true;
}

void SkelvController::Reboot() {
    if (SkeletonGraphic* g = Graphic()) g->freeze = false;
}

void SkelvController::SetRay(bool flag) {
    if (SkeletonGraphic* g = Graphic()) g->raycastTarget = flag;
}

void SkelvController::SetTimeUnscale(bool flag) {
    if (SkeletonGraphic* g = Graphic()) g->unscaledTime = flag;
}

float SkelvController::GetTimescale() const {
    SkeletonGraphic* g = graphic_.Get();
    return g && g->GetAnimationState() ? g->GetAnimationState()->timeScale : 1;
}

void SkelvController::SetTimescale(float scale) {
    if (AnimationState* state = State()) state->timeScale = scale;
}

void SkelvController::SkelvDoFade(engine::Color color, float time) {
    SkeletonGraphic* g = Graphic();
    if (!g) return;
    // A skeleton that runs on real time fades on real time too.
    if (engine::Tweener* fade = engine::DOColor(g, color, time)) fade->SetUpdate(g->unscaledTime);
}

}  // namespace host
