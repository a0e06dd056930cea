#include "host/ui/UIRoleAnimation.h"

#include "engine/core/Node.h"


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

void UIRoleAnimation::SetSprites(const engine::Value& sprites) {
    sprites_ = SpritesFrom(sprites);
    Show(0);
}

void UIRoleAnimation::Start() {
    if (!sprites_.empty()) StartAnim();
}

void UIRoleAnimation::SetAct(int act) {
    if (act == ani_Act) return;
    ani_Act = act;
    Show(0);
    index_ = 0;
    isPlay = true;
}

void UIRoleAnimation::Show(int frame) {
    if (ani_Act < 0) return;
    ShowSprite(static_cast<size_t>(ani_Act) * static_cast<size_t>(hCount) +
               static_cast<size_t>(frame));
}

void UIRoleAnimation::Update() {
    Advance(hCount, true);
}

}  // namespace host
