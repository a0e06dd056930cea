#include "host/ui/FrameSprites.h"

#include <stdexcept>

#include "engine/ui/Image.h"

namespace host {

SpriteList SpritesFrom(const engine::Value& value) {
    SpriteList out;
    if (value.IsNil()) return out;
    if (!value.IsList()) throw std::invalid_argument("expected a list of sprites");
    for (const engine::Value& v : value.AsList()) out.push_back(engine::Image::ResolveSprite(v));
    return out;
}

}  // namespace host
