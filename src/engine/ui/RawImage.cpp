#include "engine/ui/RawImage.h"

#include "engine/assets/Resources.h"
#include "engine/core/Node.h"
#include "engine/ui/RectTransform.h"

namespace engine {

GH_TYPE(RawImage, "RawImage") {
    t.Namespace("engine");
    t.Base<MaskableGraphic>().Component();
    t.Property("texture", &RawImage::GetTexture, &RawImage::SetTextureValue);
    t.Field("uvRect", &RawImage::uvRect);
    t.Method("SetNativeSize", &RawImage::SetNativeSize);
}

void RawImage::SetTextureValue(const Value& value) {
    if (value.IsString()) {
        texture_ = Resources::LoadTexture(value.AsString());
        return;
    }
    Object* object = value.IsObject() ? value.AsObject() : nullptr;
    auto* texture = dynamic_cast<Texture2D*>(object);
    if (!value.IsNil() && !texture) throw std::invalid_argument("expected a Texture2D");
    texture_ = texture ? std::static_pointer_cast<Texture2D>(texture->shared_from_this()) : nullptr;
}

void RawImage::SetNativeSize() {
    RectTransform* rect = GetRectTransform();
    if (!rect || !texture_) return;
    rect->anchorMax = rect->anchorMin;
    rect->sizeDelta = {static_cast<float>(texture_->width()),
                       static_cast<float>(texture_->height())};
}

void RawImage::OnPopulateMesh(VertexHelper& vh) {
    vh.AddQuad(GetRectTransform()->GetRect(), uvRect, color);
}

}  // namespace engine
