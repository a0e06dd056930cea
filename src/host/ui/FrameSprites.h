#pragma once

#include <memory>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/core/Value.h"

namespace host {

using SpriteList = std::vector<std::shared_ptr<engine::Sprite>>;

// The sprites a script or template hands a flip-book: a list of sprites or of asset paths.
SpriteList SpritesFrom(const engine::Value& value);

}  // namespace host
