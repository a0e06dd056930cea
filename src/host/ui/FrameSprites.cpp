#include "host/ui/FrameSprites.h"

#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/ui/Image.h"
#include "host/ui/ScriptCall.h"

namespace host {

SpriteList SpritesFrom(const engine::Value& value) {
    SpriteList out;
    if (value.IsNil()) return out;
    if (!value.IsList()) throw std::invalid_argument("expected a list of sprites");
    for (const engine::Value& v : value.AsList()) out.push_back(engine::Image::ResolveSprite(v));
    return out;
}

void SpriteFlipBook::SetSpritesValue(const engine::Value& sprites) {
    sprites_ = SpritesFrom(sprites);
    SetAnimSprite();
}

float SpriteFlipBook::GetLength() const {
    return fps != 0 ? static_cast<float>(sprites_.size()) / static_cast<float>(fps) : 0;
}

void SpriteFlipBook::SetAnimData() {
    step_ = fps != 0 ? 1.0f / static_cast<float>(fps) : 0;
}

void SpriteFlipBook::SetAnimSprite() {
    if (!image_ && GetNode()) image_ = GetNode()->GetComponent<engine::Image>();
    if (!sprites_.empty()) Show(0);
}

void SpriteFlipBook::StartAnim() {
    SetAnimData();
    SetAnimSprite();
}

void SpriteFlipBook::Play() {
    index_ = 0;
    isPlay = true;
}

void SpriteFlipBook::ShowSprite(size_t k) {
    engine::Image* image = image_.Get();
    if (!image || k >= sprites_.size()) return;
    image->SetSprite(sprites_[k]);
    if (isSnap) image->SetNativeSize();
}

bool SpriteFlipBook::Advance(int frames, bool strictlyMore) {
    if (sprites_.empty() || fps < 1 || !isPlay) return false;
    accumulator_ += GetEngine().deltaTime;
    if (strictlyMore ? accumulator_ <= step_ : accumulator_ < step_) return false;
    accumulator_ -= step_;
    if (++index_ < frames) {
        Show(index_);
        return false;
    }
    index_ = 0;
    isPlay = isLoop;
    if (isLoop) {
        Show(0);
        return false;
    }
    ScriptCall(onComplete, GetNode());
    return true;
}

}  // namespace host
