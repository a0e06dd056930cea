#pragma once

#include <array>
#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "engine/assets/Texture2D.h"

namespace engine {

// A rectangle of a texture. The rectangle is in pixels with (0,0) at the top-left of the
// texture; the pivot is normalised within the rectangle.
class Sprite : public Object {
    GH_TYPE_BODY(Sprite)

public:
    Sprite(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot = {0.5f, 0.5f},
           std::array<float, 4> border = {}, float pixelsPerUnit = 100);

    // Builds the sprite a bundle describes as {"rect":[x,y,w,h],"pivot":[px,py],
    // "border":[l,b,r,t],"pixelsPerUnit":n}; everything but the rectangle is optional. Throws
    // std::runtime_error naming `source` when a value has the wrong shape or the rectangle
    // leaves the texture (a null texture skips that check).
    static std::shared_ptr<Sprite> FromMeta(std::shared_ptr<Texture2D> texture,
                                            const nlohmann::ordered_json& meta,
                                            const std::string& source);

    std::shared_ptr<Texture2D> texture() const { return texture_; }
    Rect rect() const { return rect_; }
    Vector2 pivot() const { return pivot_; }
    std::array<float, 4> border() const { return border_; }  // left, bottom, right, top
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    Vector2 NativeSize() const { return {rect_.width, rect_.height}; }

    // The type registry hands out plain handles.
    Texture2D* GetTexture() const { return texture_.get(); }

private:
    std::shared_ptr<Texture2D> texture_;
    Rect rect_;
    Vector2 pivot_;
    std::array<float, 4> border_;
    float pixelsPerUnit_;
};

}  // namespace engine
