#pragma once

#include <memory>

#include "engine/assets/Texture2D.h"
#include "engine/core/Value.h"
#include "engine/ui/Graphic.h"

namespace engine {

// Shows a whole texture through a UV rectangle (x, y, width, height; v upwards).
class RawImage : public MaskableGraphic {
    GH_TYPE_BODY(RawImage)

public:
    Rect uvRect{0, 0, 1, 1};
    Texture2D* GetTexture() const { return texture_.get(); }
    void SetTexture(std::shared_ptr<Texture2D> texture) { texture_ = std::move(texture); }
    // A texture object, nil, or the name of an image in the package's built-in resources.
    void SetTextureValue(const Value& value);
    Texture2D* GetMainTexture() const override { return texture_.get(); }
    void SetNativeSize();

protected:
    void OnPopulateMesh(VertexHelper& vh) override;

private:
    std::shared_ptr<Texture2D> texture_;
};

}  // namespace engine
