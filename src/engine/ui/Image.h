#pragma once

#include <memory>

#include "engine/assets/Sprite.h"
#include "engine/core/Value.h"
#include "engine/ui/Graphic.h"

namespace engine {

// Shows a sprite stretched over its rectangle; without one, a plain quad of its colour.
class Image : public MaskableGraphic {
    GH_TYPE_BODY(Image)

public:
    Sprite* GetSprite() const { return sprite_.get(); }
    void SetSprite(std::shared_ptr<Sprite> sprite) { sprite_ = std::move(sprite); }
    // Scripts and templates: a sprite object, nil, or the name of an image in the package's
    // built-in resources ("loading_marker" reads resources/loading_marker.png).
    void SetSpriteValue(const Value& value);
    // Sizes the rectangle to the sprite's pixel size.
    void SetNativeSize();
    Texture2D* GetMainTexture() const override;

protected:
    void OnPopulateMesh(VertexHelper& vh) override;

private:
    std::shared_ptr<Sprite> sprite_;
};

}  // namespace engine
