/*
 * Supplies the script runtime with file contents from two places. InitBundles reads the list of
 * script bundles and keeps the opened ones in zipMap; ReadFile asks the asset manager which bundle
 * a script belongs to and looks that name up there. Bundled scripts are therefore found only after
 * InitBundles, while configtable modules come from loose files and do not need it.
 */
#include "host/script/LuaLoader.h"

#include <algorithm>
#include <stdexcept>

#include "engine/assets/AssetStore.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Text.h"
#include "engine/io/FileUtil.h"
#include "host/core/GameConst.h"
#include "host/resources/AssetGameMgr.h"

namespace host {

namespace {

using engine::Lower;

// Empty pieces are kept: "a\n" gives "a" and "", and an empty text gives one empty line.
// InitBundles drops them with its prefix test.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// The asset name of a script: its last path part without extension, plus the suffix.
std::string ScriptAssetName(const std::string& fileName) {
    // Without a slash find_last_of gives npos, and adding 1 wraps to 0, so the whole name is kept.
    // The cut is at the first dot: "ui/main.lua" becomes "main.lua.bytes".
    std::string last = fileName.substr(fileName.find_last_of('/') + 1);
    if (size_t dot = last.find('.'); dot != std::string::npos) last.resize(dot);
    return last + LuaLoader::EXT;
}

}  // namespace

LuaLoader::LuaLoader(AssetGameMgr* asset)
    : Prefix(GameConst::Is32Bit() ? "Lua32" : "Lua64"), Asset(asset) {
    beZip = true;
}

void LuaLoader::InitBundles() {
    if (!beZip) return;
    AssetGameMgr* asset = Asset.Get();
    if (!asset) throw std::runtime_error("the script bundles need the asset manager");
    std::shared_ptr<engine::AssetBundle> config = asset->LoadAssetBundle(kConfigBundle);
    if (!config)
        throw std::runtime_error(std::string(kConfigBundle) +
                                 " did not open: the scripts cannot start");
    std::shared_ptr<engine::TextAsset> list = config->LoadAsset<engine::TextAsset>(kConfigAsset);
    bool listed = list != nullptr;
    // The text is copied out before the asset and its bundle are let go. The missing list is
    // reported only after the unload, so the configuration bundle is closed on that path too.
    std::string text = listed ? list->text() : std::string();
    if (listed) engine::AssetStore::UnloadAsset(list.get());
    list.reset();
    config.reset();
    asset->UnloadAssetBundle(kConfigBundle);
    if (!listed)
        throw std::runtime_error(std::string(kConfigBundle) + " holds no " + kConfigAsset +
                                 ": the scripts cannot start");

    std::string prefix = Lower(Prefix);
    for (const std::string& line : SplitLines(text)) {
        // The comparison is case-sensitive against the lowercased prefix: on a 64-bit process a
        // line must begin with "lua64".
        if (line.compare(0, prefix.size(), prefix) != 0) continue;
        // A bundle that does not open is left out without an error here; its scripts later count
        // as not found in ReadFile.
        if (auto bundle = asset->LoadAssetBundle(line)) zipMap[line] = bundle;
    }
}

std::string LuaLoader::GetAssetPath(const std::string& name) const {
    return (GameConst::GameState ? GameConst::AssetsPath() : GameConst::CachePath()) + name;
}

std::optional<std::string> LuaLoader::ReadFile(const std::string& fileName) {
    std::string path = Prefix + "/" + fileName;
    // The slashes are flattened and the name lowercased: with prefix "Lua64", "configtable/Item"
    // is read from "lua64_configtable_item.lua.bytes".
    if (fileName.compare(0, 11, "configtable") == 0) {
        std::string file = path;
        std::replace(file.begin(), file.end(), '/', '_');
        return engine::file::ReadText(GetAssetPath(Lower(file + EXT)));
    }
    AssetGameMgr* asset = Asset.Get();
    if (!asset) return std::nullopt;
    std::optional<std::string> name = asset->GetAssetBundleName(path);
    if (!name) return std::nullopt;
    // The keys are the list's lines as written, whereas the lookup is in lower case, so the listed
    // names must be lowercase throughout.
    auto it = zipMap.find(Lower(*name));
    if (it == zipMap.end()) return std::nullopt;
    auto script = it->second->LoadAsset<engine::TextAsset>(ScriptAssetName(fileName));
    if (!script) return std::nullopt;
    // Copied with an explicit length, so zero bytes inside a script survive, and before the
    // unload, because the bytes belong to the asset.
    std::string bytes(reinterpret_cast<const char*>(script->bytes().data()),
                      script->bytes().size());
    // Script text is not kept once the runtime has it.
    engine::AssetStore::UnloadAsset(script.get());
    return bytes;
}

std::string LuaLoader::FindFileError(const std::string& fileName) const {
    std::string path = Prefix + "/" + fileName;
    return "\n\tno script '" + ScriptAssetName(fileName) + "' for '" + path +
           "' in the script bundles listed in " + kConfigAsset;
}

}  // namespace host
