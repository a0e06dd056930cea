/*
 * Exposes a sprite flip-book to scripts and advances it once per update. The base class keeps the
 * timing in Advance; this code hands it the sprite count and acts on its result, destroying the
 * node when a run ends and isDestroyOnFinish is set.
 */
#include "host/ui/UISpriteAnimation.h"

#include "engine/core/Node.h"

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

void UISpriteAnimation::SetSprites(const engine::Value& sprites) {
    SetAnimData();
    SetSpritesValue(sprites);
}

// The new rate must be stored before SetAnimData, which takes no argument and works from the
// fields.
void UISpriteAnimation::SetFps(int value) {
    fps = value;
    SetAnimData();
}

void UISpriteAnimation::Update() {
    // Advance stands first in the condition so that it runs on each update, whatever
    // isDestroyOnFinish says.
    if (Advance(static_cast<int>(sprites_.size()), false) && isDestroyOnFinish)
        engine::Object::Destroy(GetNode());
}

}  // namespace host
