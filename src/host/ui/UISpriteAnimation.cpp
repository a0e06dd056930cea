#include "host/ui/UISpriteAnimation.h"

#include "engine/core/Engine.h"
#include "host/ui/ScriptCall.h"

namespace host {

GH_TYPE(UISpriteAnimation, "UISpriteAnimation") {
    t.Base<engine::Behaviour>().Component();
    t.Method("SetAnimData", &UISpriteAnimation::SetAnimData);
    t.Method("SetAnimSprite", &UISpriteAnimation::SetAnimSprite);
    t.Method("StartAnim", &UISpriteAnimation::StartAnim);
    t.Method("Play", &UISpriteAnimation::Play);
    t.Method("Stop", &UISpriteAnimation::Stop);
    t.Method("SetSprites", &UISpriteAnimation::SetSprites);
    t.Field("onComplete", &UISpriteAnimation::onComplete);
    t.Property("sprites", &UISpriteAnimation::GetSprites, &UISpriteAnimation::SetSpritesValue);
    t.Property("fps", &UISpriteAnimation::GetFps, &UISpriteAnimation::SetFps);
    t.Field("isPlay", &UISpriteAnimation::isPlay);
    t.Field("isLoop", &UISpriteAnimation::isLoop);
    t.Field("isSnap", &UISpriteAnimation::isSnap);
    t.Field("isDestroyOnFinish", &UISpriteAnimation::isDestroyOnFinish);
    t.Property("Length", &UISpriteAnimation::GetLength);
}

void UISpriteAnimation::SetSpritesValue(const engine::Value& sprites) {
    sprites_ = SpritesFrom(sprites);
    SetAnimSprite();
}

void UISpriteAnimation::SetSprites(const engine::Value& sprites) {
    SetAnimData();
    SetSpritesValue(sprites);
}

void UISpriteAnimation::SetFps(int value) {
    fps = value;
    SetAnimData();
}

float UISpriteAnimation::GetLength() const {
    return fps != 0 ? static_cast<float>(sprites_.size()) / static_cast<float>(fps) : 0;
}

void UISpriteAnimation::SetAnimData() {
    step_ = fps != 0 ? 1.0f / static_cast<float>(fps) : 0;
}

void UISpriteAnimation::SetAnimSprite() {
    if (!image_ && GetNode()) image_ = GetNode()->GetComponent<engine::Image>();
    if (!sprites_.empty()) Show(0);
}

void UISpriteAnimation::StartAnim() {
    SetAnimData();
    SetAnimSprite();
}

void UISpriteAnimation::Play() {
    index_ = 0;
    isPlay = true;
}

void UISpriteAnimation::Show(int k) {
    engine::Image* image = image_.Get();
    if (!image) return;
    image->SetSprite(sprites_[k]);
    if (isSnap) image->SetNativeSize();
}

void UISpriteAnimation::Update() {
    if (sprites_.empty() || fps < 1 || !isPlay) return;
    accumulator_ += GetEngine().deltaTime;
    if (accumulator_ < step_) return;
    accumulator_ -= step_;
    if (++index_ < static_cast<int>(sprites_.size())) {
        Show(index_);
        return;
    }
    index_ = 0;
    isPlay = isLoop;
    if (isLoop) {
        Show(0);
        return;
    }
    ScriptCall(onComplete, GetNode());
    if (isDestroyOnFinish) engine::Object::Destroy(GetNode());
}

}  // namespace host
