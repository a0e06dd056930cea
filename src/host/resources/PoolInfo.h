#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/SceneLoader.h"

namespace host {

// Settings that describe a scene object pool, for content that wants to list its pools.
struct PoolInfo {
    std::string poolName;
    // Named with a trailing underscore only because "template" is a C++ keyword.
    std::shared_ptr<engine::Template> template_;
    int32_t poolSize = 0;
    bool fixedSize = false;
};

}  // namespace host
