#include "engine/assets/AssetStore.h"

#include <map>

#include "engine/assets/Resources.h"

namespace engine {
namespace {

// By instance ID, so sweeps visit assets in the order they were made, the same on every run.
// Never destroyed: bundles and assets held by statics elsewhere may still reach it at exit.
std::map<uint64_t, std::shared_ptr<Object>>& Live() {
    static auto* live = new std::map<uint64_t, std::shared_ptr<Object>>;
    return *live;
}

}  // namespace

void AssetStore::Add(std::shared_ptr<Object> asset) {
    if (asset) Live().emplace(asset->GetInstanceID(), std::move(asset));
}

void AssetStore::UnloadAsset(Object* asset) {
    if (!asset) return;
    auto it = Live().find(asset->GetInstanceID());
    if (it == Live().end()) return;
    std::shared_ptr<Object> strong = std::move(it->second);
    Live().erase(it);
    Object::DestroyImmediate(strong.get());
}

void AssetStore::UnloadUnusedAssets() {
    auto& live = Live();
    for (bool dropped = true; dropped;) {
        dropped = false;
        for (auto it = live.begin(); it != live.end();) {
            if (it->second.use_count() > 1) {
                ++it;
                continue;
            }
            Object::DestroyImmediate(it->second.get());
            it = live.erase(it);
            dropped = true;
        }
    }
    Resources::UnloadUnused();
}

size_t AssetStore::LiveCount() {
    return Live().size();
}

}  // namespace engine
