#include "host/ui/UIFogImage.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/Node.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "host/ui/EffectTexture.h"

namespace host {

GH_TYPE(UIFogImage, "UIFogImage") {
    t.Base<engine::Behaviour>().Component();
    t.Field("radius", &UIFogImage::radius);
    t.Field("alpha", &UIFogImage::alpha);
    t.Method("Init", &UIFogImage::Init);
    t.Method("SetPixel", &UIFogImage::SetPixel);
    t.Method("GetPixelAlpha", &UIFogImage::GetPixelAlpha);
    t.Method("GetPixels", &UIFogImage::GetPixels);
    t.Method("SetPixels", &UIFogImage::SetPixels);
}

void UIFogImage::Init() {
    if (!mIsInit) {
        mImage = GetComponent<engine::Image>();
        mTransform = GetNode();
        mIsInit = true;
    }
    engine::Sprite* sprite = mImage ? mImage->GetSprite() : nullptr;
    if (!sprite || !sprite->texture()) return;
    mTexture = effect_texture::CopyInto(*mImage, *sprite);
    engine::Vector2 size = mImage->GetRectTransform()
                               ? mImage->GetRectTransform()->GetSize()
                               : engine::Vector2{static_cast<float>(mTexture->width()),
                                                 static_cast<float>(mTexture->height())};
    mScale = {size.x / static_cast<float>(mTexture->width()),
              size.y / static_cast<float>(mTexture->height())};
}

std::pair<int, int> UIFogImage::Texel(engine::Vector2 pos) const {
    return {static_cast<int>(std::floor(pos.x / mScale.x + mTexture->width() / 2.0f)),
            static_cast<int>(std::floor(pos.y / mScale.y + mTexture->height() / 2.0f))};
}

void UIFogImage::SetPixel(engine::Vector2 pos) {
    if (!mTexture) return;
    auto [cx, cy] = Texel(pos);
    bool changed = false;
    for (int i = -alpha; i < alpha; ++i)
        for (int j = -alpha; j < alpha; ++j) {
            int x = cx + j, y = cy + i;
            if (!effect_texture::Inside(*mTexture, x, y)) continue;
            float d = std::sqrt(static_cast<float>(i * i + j * j));
            if (d > static_cast<float>(alpha)) continue;
            uint8_t& a = effect_texture::Alpha(*mTexture, x, y);
            uint8_t target = 0;
            // With no soft edge (alpha <= radius) the whole disc clears.
            if (d >= static_cast<float>(radius) && alpha > radius) {
                float soft = (d - static_cast<float>(radius)) / static_cast<float>(alpha - radius);
                target = static_cast<uint8_t>(std::lround(std::clamp(soft, 0.0f, 1.0f) * 255));
            }
            if (a > target) {
                a = target;
                changed = true;
            }
        }
    if (changed) mTexture->Apply();
}

float UIFogImage::GetPixelAlpha(engine::Vector2 pos) const {
    if (!mTexture) return 0;
    auto [x, y] = Texel(pos);
    if (!effect_texture::Inside(*mTexture, x, y)) return 0;
    return static_cast<float>(effect_texture::Alpha(*mTexture, x, y)) / 255.0f;
}

std::vector<uint8_t> UIFogImage::GetPixels() const {
    if (!mTexture) return {};
    return mTexture->GetPixels(0, 0, mTexture->width(), mTexture->height());
}

void UIFogImage::SetPixels(const std::vector<uint8_t>& colors) {
    if (!mTexture) return;
    mTexture->SetPixels(colors);
    mTexture->Apply();
}

}  // namespace host
