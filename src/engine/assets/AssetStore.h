#pragma once

#include <cstddef>
#include <memory>

#include "engine/core/Object.h"

namespace engine {

// Owns the strong references of every loaded asset; bundles keep only weak caches, so an asset
// lives exactly as long as the store or some user holds it.
class AssetStore {
public:
    static void Add(std::shared_ptr<Object> asset);
    // Destroys one loaded asset: marked destroyed (handles read it as absent) and dropped.
    // Anything else is left alone.
    static void UnloadAsset(Object* asset);
    // Drops, marked destroyed, every loaded asset nobody else holds, and what the built-in
    // resources folder caches. Assets freed by that (a texture only a dropped sprite held) go
    // in the same call.
    static void UnloadUnusedAssets();
    static size_t LiveCount();
};

}  // namespace engine
