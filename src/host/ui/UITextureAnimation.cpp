/*
 * Cuts a texture into a grid of sprites and plays one row of it on the node's image. Cut fills the
 * sprite list, or SetSprite supplies one; action_ picks the row, counter_ the column, and Show
 * turns the two into a list index. Play resets the run and switches the node on, and Update moves
 * the counter forward by elapsed time.
 */
#include "host/ui/UITextureAnimation.h"

#include <chrono>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"

namespace host {

GH_TYPE(UITextureAnimation, "UITextureAnimation") {
    t.Base<engine::Behaviour>().Component();
    t.Method("Play", &UITextureAnimation::Play);
    t.Method("SetStop", &UITextureAnimation::SetStop);
    t.Method("SetAction", &UITextureAnimation::SetAction);
    t.Method("SetSprite", &UITextureAnimation::SetSprite);
    t.Method("SetTexture", &UITextureAnimation::SetTexture);
    t.Property("texture", &UITextureAnimation::GetTexture, &UITextureAnimation::SetTextureValue);
    t.Field("hCount", &UITextureAnimation::hCount);
    t.Field("VCount", &UITextureAnimation::VCount);
    t.Field("Fps", &UITextureAnimation::Fps);
    t.Field("isNative", &UITextureAnimation::isNative);
    t.Field("loop", &UITextureAnimation::loop);
}

namespace {

// The platform clock in 100-nanosecond ticks from the year 1.
int64_t ClockTicks() {
    constexpr int64_t kUnixEpochTicks = 621355968000000000;
    auto since = std::chrono::system_clock::now().time_since_epoch();
    return kUnixEpochTicks + std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
}

}  // namespace

void UITextureAnimation::Awake() {
    engine::Image* image = GetNode()->GetComponent<engine::Image>();
    if (!image) image = GetNode()->AddComponent<engine::Image>();
    image->raycastTarget = false;
    image_ = image;
    // Without a texture there is nothing to cut yet; a later SetTexture cuts the sheet and
    // switches the node on through Play.
    if (!texture_) {
        GetNode()->SetActive(false);
        return;
    }
    Cut();
    engine::Log::Info("Time.time====" + std::to_string(ClockTicks()));
}

void UITextureAnimation::Cut() {
    sprites_.clear();
    if (!texture_ || hCount < 1 || VCount < 1) return;
    // The division drops any remainder: a sheet 130 pixels wide in 4 columns gives cells of 32,
    // and the last 2 pixels are in no cell.
    int w = texture_->width() / hCount, h = texture_->height() / VCount;
    float texH = static_cast<float>(texture_->height());
    for (int r = 0; r < VCount; ++r)
        for (int c = 0; c < hCount; ++c) {
            // Cells count rows from the bottom; sprite rectangles from the top.
            engine::Rect cell{static_cast<float>(c * w), texH - static_cast<float>((r + 1) * h),
                              static_cast<float>(w), static_cast<float>(h)};
            auto sprite = std::make_shared<engine::Sprite>(texture_, cell);
            sprite->SetName(std::to_string(r * hCount + c));
            sprites_.push_back(std::move(sprite));
        }
    if (engine::Image* image = image_.Get()) {
        // front() needs a non-empty list; the check above guarantees at least one row and one
        // column.
        image->SetSprite(sprites_.front());
        if (auto* rect = image->GetRectTransform())
            rect->sizeDelta = {static_cast<float>(w), static_cast<float>(h)};
    }
}

void UITextureAnimation::Start() {
    if (!sprites_.empty()) Play();
}

void UITextureAnimation::Play() {
    counter_ = 0;
    GetNode()->SetActive(true);
    stop_ = false;
    accumulator_ = 0;
}

void UITextureAnimation::Show(int column) {
    engine::Image* image = image_.Get();
    // With 4 columns, action 2 and column 1 give index 9. A negative action wraps to a huge number
    // here, but the next line rejects it before the list is read.
    size_t k = static_cast<size_t>(action_) * static_cast<size_t>(hCount) + column;
    if (!image || action_ < 0 || k >= sprites_.size()) return;
    image->SetSprite(sprites_[k]);
    if (isNative) image->SetNativeSize();
}

void UITextureAnimation::SetAction(int act) {
    // Choosing the current action again does not restart its run.
    if (act == action_) return;
    action_ = act;
    Show(0);
    Play();
}

void UITextureAnimation::SetSprite(const engine::Value& sprites) {
    // A supplied list is still read as rows of hCount sprites, so hCount must fit its layout.
    sprites_ = SpritesFrom(sprites);
    Show(0);
    Play();
}

void UITextureAnimation::SetTexture(const engine::Value& texture) {
    SetTextureValue(texture);
    Cut();
    Show(0);
    Play();
}

void UITextureAnimation::Update() {
    if (sprites_.empty()) return;
    // While stopped, each update puts back the first frame of the current action, and no time is
    // gathered.
    if (stop_) {
        Show(0);
        return;
    }
    accumulator_ += GetEngine().deltaTime;
    if (Fps <= 0 || accumulator_ <= 1.0f / static_cast<float>(Fps)) return;
    // The excess is dropped, not carried over: at 10 frames a second with updates of 0.03, the
    // fourth update reaches 0.12, shows a frame and starts again from 0.
    accumulator_ = 0;
    if (++counter_ >= hCount) {
        // Returning before Show keeps the last frame on the image. The counter stays at the end
        // until Play sets it back to 0.
        if (!loop) {
            GetNode()->SetActive(false);
            return;
        }
        counter_ = 0;
    }
    Show(counter_);
}

}  // namespace host
