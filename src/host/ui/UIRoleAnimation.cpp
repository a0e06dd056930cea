#include "host/ui/UIRoleAnimation.h"

#include "engine/core/Engine.h"
#include "host/ui/ScriptCall.h"

namespace host {

GH_TYPE(UIRoleAnimation, "UIRoleAnimation") {
    t.Base<engine::Behaviour>().Component();
    t.Method("SetAnimData", &UIRoleAnimation::SetAnimData);
    t.Method("SetAnimSprite", &UIRoleAnimation::SetAnimSprite);
    t.Method("StartAnim", &UIRoleAnimation::StartAnim);
    t.Method("Play", &UIRoleAnimation::Play);
    t.Method("Stop", &UIRoleAnimation::Stop);
    t.Method("SetAct", &UIRoleAnimation::SetAct);
    t.Method("SetSprites", &UIRoleAnimation::SetSprites);
    t.Field("ani_Act", &UIRoleAnimation::ani_Act);
    t.Field("onComplete", &UIRoleAnimation::onComplete);
    t.Field("hCount", &UIRoleAnimation::hCount);
    t.Field("VCount", &UIRoleAnimation::VCount);
    t.Field("fps", &UIRoleAnimation::fps);
    t.Field("isSnap", &UIRoleAnimation::isSnap);
    t.Field("isLoop", &UIRoleAnimation::isLoop);
    t.Field("isPlay", &UIRoleAnimation::isPlay);
    t.Property("sprites", &UIRoleAnimation::GetSprites, &UIRoleAnimation::SetSpritesValue);
    t.Property("Length", &UIRoleAnimation::GetLength);
}

void UIRoleAnimation::SetSpritesValue(const engine::Value& sprites) {
    sprites_ = SpritesFrom(sprites);
    SetAnimSprite();
}

void UIRoleAnimation::SetSprites(const engine::Value& sprites) {
    sprites_ = SpritesFrom(sprites);
    Show(0);
}

float UIRoleAnimation::GetLength() const {
    return fps != 0 ? static_cast<float>(sprites_.size()) / static_cast<float>(fps) : 0;
}

void UIRoleAnimation::SetAnimData() {
    step_ = fps != 0 ? 1.0f / static_cast<float>(fps) : 0;
}

void UIRoleAnimation::SetAnimSprite() {
    if (!image_ && GetNode()) image_ = GetNode()->GetComponent<engine::Image>();
    if (!sprites_.empty()) Show(0);
}

void UIRoleAnimation::StartAnim() {
    SetAnimData();
    SetAnimSprite();
}

void UIRoleAnimation::Start() {
    if (!sprites_.empty()) StartAnim();
}

void UIRoleAnimation::Play() {
    index_ = 0;
    isPlay = true;
}

void UIRoleAnimation::SetAct(int act) {
    if (act == ani_Act) return;
    ani_Act = act;
    Show(0);
    index_ = 0;
    isPlay = true;
}

void UIRoleAnimation::Show(int frame) {
    engine::Image* image = image_.Get();
    size_t k = static_cast<size_t>(ani_Act) * static_cast<size_t>(hCount) + frame;
    if (!image || ani_Act < 0 || k >= sprites_.size()) return;
    image->SetSprite(sprites_[k]);
    if (isSnap) image->SetNativeSize();
}

void UIRoleAnimation::Update() {
    if (sprites_.empty() || fps < 1 || !isPlay) return;
    accumulator_ += GetEngine().deltaTime;
    if (accumulator_ <= step_) return;
    accumulator_ -= step_;
    if (++index_ < hCount) {
        Show(index_);
        return;
    }
    index_ = 0;
    isPlay = isLoop;
    if (isLoop)
        Show(0);
    else
        ScriptCall(onComplete, GetNode());
}

}  // namespace host
