#include "host/ui/UIImageAnimation.h"

#include "engine/core/Engine.h"
#include "engine/ui/RectTransform.h"
#include "host/ui/ScriptCall.h"

namespace host {

GH_TYPE(UIImageAnimation, "UIImageAnimation") {
    t.Base<engine::Behaviour>().Component();
    t.Method("RebuildData", &UIImageAnimation::RebuildData);
    t.Method("RebuildRect", &UIImageAnimation::RebuildRect);
    t.Method("RebuildTexture", &UIImageAnimation::RebuildTexture);
    t.Method("RebuildAll", &UIImageAnimation::RebuildAll);
    t.Method("Play", &UIImageAnimation::Play);
    t.Method("Stop", &UIImageAnimation::Stop);
    t.Field("onComplete", &UIImageAnimation::onComplete);
    t.Property("texture", &UIImageAnimation::GetTexture, &UIImageAnimation::SetTexture);
    t.Property("hCount", &UIImageAnimation::GetHCount, &UIImageAnimation::SetHCount);
    t.Property("vCount", &UIImageAnimation::GetVCount, &UIImageAnimation::SetVCount);
    t.Property("fps", &UIImageAnimation::GetFps, &UIImageAnimation::SetFps);
    t.Property("dir", &UIImageAnimation::GetDir, &UIImageAnimation::SetDir);
    t.Field("times", &UIImageAnimation::times);
    t.Field("isPlay", &UIImageAnimation::isPlay);
}

void UIImageAnimation::SetTexture(const engine::Value& texture) {
    texture_ = engine::RawImage::ResolveTexture(texture);
    RebuildTexture();
}

void UIImageAnimation::SetHCount(int n) {
    hCount_ = n;
    RebuildAll();
}

void UIImageAnimation::SetVCount(int n) {
    vCount_ = n;
    RebuildAll();
}

void UIImageAnimation::SetFps(int fps) {
    fps_ = fps;
    RebuildData();
}

void UIImageAnimation::SetDir(int dir) {
    dir_ = dir;
    RebuildRect();
}

bool UIImageAnimation::TakeImage() {
    if (!image_ && GetNode()) image_ = GetNode()->GetComponent<engine::RawImage>();
    return static_cast<bool>(image_);
}

void UIImageAnimation::RebuildData() {
    auto inverse = [](int n) { return n != 0 ? 1.0f / static_cast<float>(n) : 0.0f; };
    hStep_ = inverse(hCount_);
    vStep_ = inverse(vCount_);
    frameStep_ = inverse(fps_);
}

void UIImageAnimation::RebuildRect() {
    index_ = 0;
    accumulator_ = 0;
    uv_ = {0, vStep_ * static_cast<float>(dir_), hStep_, vStep_};
    if (TakeImage()) image_->uvRect = uv_;
}

void UIImageAnimation::RebuildTexture() {
    if (!TakeImage()) return;
    image_->SetTexture(texture_);
    if (!texture_ || hCount_ < 1 || vCount_ < 1) return;
    if (auto* rect = image_->GetRectTransform())
        rect->sizeDelta = {static_cast<float>(texture_->width() / hCount_),
                           static_cast<float>(texture_->height() / vCount_)};
    index_ = 0;
    Show(0);
}

void UIImageAnimation::RebuildAll() {
    RebuildData();
    RebuildRect();
    RebuildTexture();
}

void UIImageAnimation::Play() {
    isPlay = true;
    index_ = 0;
}

void UIImageAnimation::Show(int column) {
    uv_.x = hStep_ * static_cast<float>(column);
    if (TakeImage()) image_->uvRect = uv_;
}

void UIImageAnimation::Update() {
    if (!texture_ || fps_ < 1 || !isPlay) return;
    accumulator_ += GetEngine().deltaTime;
    if (accumulator_ < frameStep_) return;
    accumulator_ -= frameStep_;
    if (++index_ < hCount_) {
        Show(index_);
        return;
    }
    if (times > 0) --times;
    if (times == 0) {
        isPlay = false;
        ScriptCall(onComplete);
        return;
    }
    index_ = 0;
    Show(0);
}

}  // namespace host
