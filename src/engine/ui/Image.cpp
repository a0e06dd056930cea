#include "engine/ui/Image.h"

#include "engine/assets/AssetBundle.h"
#include "engine/assets/Resources.h"
#include "engine/core/Node.h"
#include "engine/ui/RectTransform.h"

namespace engine {

GH_TYPE(Image, "Image") {
    t.Namespace("engine");
    t.Base<MaskableGraphic>().Component();
    t.Property("sprite", &Image::GetSprite, &Image::SetSpriteValue);
    t.Method("SetNativeSize", &Image::SetNativeSize);
}

void Image::SetSpriteValue(const Value& value) {
    if (value.IsString()) {
        // A sprite of a loaded bundle by its asset path, else a built-in image.
        if (auto sprite = std::dynamic_pointer_cast<Sprite>(
                AssetBundle::ResolveReference(value.AsString(), &Sprite::StaticType()))) {
            sprite_ = sprite;
            return;
        }
        auto texture = Resources::LoadTexture(value.AsString());
        sprite_ = texture ? std::make_shared<Sprite>(
                                texture, Rect{0, 0, static_cast<float>(texture->width()),
                                              static_cast<float>(texture->height())})
                          : nullptr;
        return;
    }
    Object* object = value.IsObject() ? value.AsObject() : nullptr;
    auto* sprite = dynamic_cast<Sprite*>(object);
    if (!value.IsNil() && !sprite) throw std::invalid_argument("expected a Sprite");
    sprite_ = sprite ? std::static_pointer_cast<Sprite>(sprite->shared_from_this()) : nullptr;
}

void Image::SetNativeSize() {
    RectTransform* rect = GetRectTransform();
    if (!rect || !sprite_) return;
    rect->anchorMax = rect->anchorMin;
    rect->sizeDelta = sprite_->NativeSize();
}

Texture2D* Image::GetMainTexture() const {
    return sprite_ ? sprite_->GetTexture() : nullptr;
}

void Image::OnPopulateMesh(VertexHelper& vh) {
    Rect uv{0, 0, 1, 1};
    if (Texture2D* tex = GetMainTexture()) {
        Rect r = sprite_->rect();
        float w = static_cast<float>(tex->width()), h = static_cast<float>(tex->height());
        // Sprite rectangles count rows from the top, texture coordinates from the bottom.
        uv = {r.x / w, 1 - (r.y + r.height) / h, r.width / w, r.height / h};
    }
    vh.AddQuad(GetRectTransform()->GetRect(), uv, color);
}

}  // namespace engine
