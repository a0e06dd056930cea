#include "host/ui/UIScrapeImage.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "host/ui/EffectTexture.h"
#include "host/ui/ScriptCall.h"
#include "host/util/Util.h"

namespace host {

GH_TYPE(UIScrapeImage, "UIScrapeImage") {
    t.Base<engine::Behaviour>().Component();
    t.Field("padding", &UIScrapeImage::padding);
    t.Field("radius", &UIScrapeImage::radius);
    t.Field("percent", &UIScrapeImage::percent);
    t.Field("onStart", &UIScrapeImage::onStart);
    t.Field("onFinish", &UIScrapeImage::onFinish);
    t.Method("Reset", &UIScrapeImage::Reset);
    t.Method("OnPointerDown", &UIScrapeImage::OnPointerDown);
    t.Method("OnPointerUp", &UIScrapeImage::OnPointerUp);
}

void UIScrapeImage::Start() {
    mImage = GetComponent<engine::Image>();
    mTransform = GetNode();
    Reset();
}

void UIScrapeImage::Reset() {
    if (!mImage) mImage = GetComponent<engine::Image>();
    engine::Sprite* sprite = mImage ? mImage->GetSprite() : nullptr;
    if (!sprite || !sprite->texture()) return;
    mTexture = effect_texture::CopyInto(*mImage, *sprite);
    mChangePixels = 0;
    int w = mTexture->width(), h = mTexture->height();
    mInteraction = {static_cast<float>(padding.left), static_cast<float>(padding.top),
                    static_cast<float>(std::max(0, w - padding.left - padding.right)),
                    static_cast<float>(std::max(0, h - padding.top - padding.bottom))};
    mTotalPixels = static_cast<int>(mInteraction.width * mInteraction.height);
    percent = std::min(1.0f, percent);
    SetEnabled(true);
    mIsDown = false;
}

void UIScrapeImage::OnPointerDown(engine::PointerEventData*) {
    mIsDown = true;
    ScriptCall(onStart);
}

void UIScrapeImage::OnPointerUp(engine::PointerEventData*) {
    mIsDown = false;
}

void UIScrapeImage::Update() {
    if (!mIsDown || !mTexture) return;
    engine::EventSystem* events = engine::EventSystem::Current();
    engine::Node* parent = GetNode()->GetParent();
    if (!events || !parent) return;
    engine::Vector2 local = Util::ScreenPointToLocalPoint(parent, events->PointerPosition());
    Scratch(static_cast<int>(local.x + mTexture->width() / 2.0f),
            static_cast<int>(local.y + mTexture->height() / 2.0f));
}

void UIScrapeImage::Scratch(int x, int y) {
    if (!mTexture) return;
    bool counts = x >= mInteraction.x && x <= mInteraction.x + mInteraction.width &&
                  y >= mInteraction.y && y <= mInteraction.y + mInteraction.height;
    for (int i = -radius; i < radius; ++i)
        for (int j = -radius; j < radius; ++j) {
            int tx = x + j, ty = y + i;
            if (!effect_texture::Inside(*mTexture, tx, ty) || i * i + j * j > radius * radius)
                continue;
            uint8_t& a = effect_texture::Alpha(*mTexture, tx, ty);
            if (a == 0) continue;
            a = 0;
            if (counts) ++mChangePixels;
        }
    mTexture->Apply();
    if (mTotalPixels > 0 &&
        static_cast<float>(mChangePixels) / static_cast<float>(mTotalPixels) >= percent &&
        onFinish) {
        ScriptCall(onFinish);
        SetEnabled(false);
    }
}

}  // namespace host
