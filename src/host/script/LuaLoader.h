#pragma once

#include <optional>
#include <string>

#include "engine/core/Object.h"
#include "engine/lua/FileSource.h"

namespace host {

class AssetGameMgr;

// The script runtime's file source: scripts live in script bundles, one set per processor
// width, found through the asset manager's naming rules; modules under "configtable" are loose
// files in the resource folder. Bytes are handed to the runtime exactly as stored.
class LuaLoader : public engine::lua::FileSource {
public:
    static constexpr const char* EXT = ".lua.bytes";
    static constexpr const char* kConfigBundle = "luaconfig.u3dres";
    static constexpr const char* kConfigAsset = "LuaConfig";

    explicit LuaLoader(AssetGameMgr* asset);

    // Opens the script bundles "LuaConfig" lists for this processor width. Throws
    // std::runtime_error when the configuration bundle or its list is missing.
    void InitBundles();
    // The resource folder: the package's in package mode, otherwise the device cache.
    std::string GetAssetPath(const std::string& name) const;
    std::optional<std::string> ReadFile(const std::string& fileName) override;
    std::string FindFileError(const std::string& fileName) const override;

    // "Lua32" or "Lua64", by the pointer size of this process.
    std::string Prefix;
    engine::Ref<AssetGameMgr> Asset;
};

}  // namespace host
