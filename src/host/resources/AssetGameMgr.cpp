#include "host/resources/AssetGameMgr.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "engine/assets/AssetStore.h"
#include "engine/core/Node.h"
#include "engine/core/Text.h"
#include "host/core/AppFacade.h"
#include "host/core/GameConst.h"
#include "host/core/LangGameMgr.h"
#include "host/resources/AssetConfig.h"
#include "host/util/Util.h"

namespace host {

GH_TYPE(AssetGameMgr, "AssetGameMgr") {
    t.Base<GameMgr>().Component();
    t.Method("GetAssetPath", &AssetGameMgr::GetAssetPath);
    t.Method("GetAssetBundleName", &AssetGameMgr::GetAssetBundleName);
    t.Method("LoadAssetBundle", &AssetGameMgr::LoadAssetBundle);
    t.Method("UnloadAssetBundle", &AssetGameMgr::UnloadAssetBundle);
    t.Method("GetAssetBundle", &AssetGameMgr::GetAssetBundle);
    t.Method("UnloadAllAssetBundle", &AssetGameMgr::UnloadAllAssetBundle);
    t.Method("LoadRawAssetBundle", &AssetGameMgr::LoadRawAssetBundle);
    t.Method("UnloadRawAssetBundle", &AssetGameMgr::UnloadRawAssetBundle);
    t.Method("LoadDependencies", &AssetGameMgr::LoadDependencies);
    t.Method("UnloadDependencies", &AssetGameMgr::UnloadDependencies);
    t.Method("LoadAsset",
             static_cast<std::shared_ptr<engine::Object> (AssetGameMgr::*)(const std::string&)>(
                 &AssetGameMgr::LoadAsset));
    t.Method("LoadSprite", &AssetGameMgr::LoadSprite);
    t.Method("LoadTexture", &AssetGameMgr::LoadTexture);
    t.Method("LoadText", &AssetGameMgr::LoadText);
    t.Method("LoadMaterial", &AssetGameMgr::LoadMaterial);
    t.Method("LoadAudioClip", &AssetGameMgr::LoadAudioClip);
    t.Method("LoadVideoClip", &AssetGameMgr::LoadVideoClip);
    t.Method("LoadAll", &AssetGameMgr::LoadAll);
    t.Method("LoadSprites", &AssetGameMgr::LoadSprites);
    t.Method("LoadUncachedAsset", &AssetGameMgr::LoadUncachedAsset);
    t.Method("AddAssetFlag", &AssetGameMgr::AddAssetFlag);
    t.Method("UnloadAsset", &AssetGameMgr::UnloadAsset);
    t.Method("UnloadUnusedAssets", &AssetGameMgr::UnloadUnusedAssets);
}

namespace {

const char* kIndexBundle = "index.u3dres";
const char* kConfigBundle = "assetconfig.u3dres";
const char* kFontBundle = "fonts_text.u3dres";

using engine::Lower;

bool IsTemplatePath(const std::string& path) {
    static const std::string ext = ".prefab";
    return path.size() >= ext.size() &&
           path.compare(path.size() - ext.size(), ext.size(), ext) == 0;
}

}  // namespace

void AssetGameMgr::Initialize() {
    // A restart has closed everything already; anything still open would otherwise stay open
    // for good once its entry is forgotten.
    UnloadAllAssetBundle(false);
    mAssetIndex.clear();
    mManifest = LoadAssetManifest(GetAssetPath(kIndexBundle));
    mAssetConfig = LoadAssetConfig(GetAssetPath(kConfigBundle));
    GameMgr::Initialize();
}

std::string AssetGameMgr::GetAssetPath(const std::string& name) const {
    std::string file = name;
    if (name == kFontBundle) {
        // Only the file differs by language; callers and the cache keep the neutral name.
        if (auto* lang = facade ? facade->GetManager<LangGameMgr>() : nullptr)
            file = "fonts_text" + lang->Font() + GameConst::RES_EXTENSION;
    }
    return (GameConst::GameState ? GameConst::AssetsPath() : GameConst::CachePath()) + file;
}

std::shared_ptr<engine::AssetBundleManifest> AssetGameMgr::LoadAssetManifest(
    const std::string& path) {
    auto bundle = engine::AssetBundle::LoadFromFile(path);
    auto manifest = bundle->LoadAsset<engine::AssetBundleManifest>("AssetBundleManifest");
    bundle->Unload(false);
    if (!manifest) throw std::runtime_error(path + ": holds no asset 'AssetBundleManifest'");
    return manifest;
}

std::map<std::string, int32_t> AssetGameMgr::LoadAssetConfig(const std::string& path) {
    auto bundle = engine::AssetBundle::LoadFromFile(path);
    auto text = bundle->LoadAsset<engine::TextAsset>("AssetConfig");
    std::string content = text ? text->text() : std::string();
    bundle->Unload(true);
    if (!text) throw std::runtime_error(path + ": holds no text asset 'AssetConfig'");
    return AssetConfig::Parse(content, path + ":AssetConfig");
}

std::optional<std::string> AssetGameMgr::GetAssetBundleName(const std::string& path) {
    std::string key = Lower(path);
    if (auto it = mAssetIndex.find(key); it != mAssetIndex.end()) return it->second;
    std::optional<std::string> name =
        AssetConfig::BundleName(mAssetConfig, path, GameConst::RES_EXTENSION);
    if (!name) {
        Util::Log("Failed to get AssetBundle name: " + path);
        return std::nullopt;
    }
    mAssetIndex.emplace(std::move(key), *name);
    return name;
}

std::shared_ptr<engine::AssetBundle> AssetGameMgr::OpenBundleFile(const std::string& fullPath) {
    try {
        return engine::AssetBundle::LoadFromFile(fullPath);
    } catch (const std::exception& e) {
        Util::Log("Load AssetBundle failed: " + fullPath);
        // The reason is worth more than the bare path when a cached file is damaged.
        Util::Log(e.what());
        return nullptr;
    }
}

std::shared_ptr<engine::AssetBundle> AssetGameMgr::LoadRawAssetBundle(const std::string& abname) {
    std::string fullPath = GetAssetPath(abname);
    auto bundle = OpenBundleFile(fullPath);
    if (!bundle) return nullptr;
    Util::Log("Load AssetBundle: " + fullPath);
    mAssetCache[abname] = AssetData{bundle, 1};
    return bundle;
}

const std::vector<std::string>& AssetGameMgr::Dependencies(const std::string& abname) const {
    static const std::vector<std::string> none;
    return mManifest ? mManifest->GetAllDependencies(abname) : none;
}

void AssetGameMgr::LoadDependencies(const std::string& abname) {
    for (const std::string& d : Dependencies(abname)) {
        if (auto it = mAssetCache.find(d); it != mAssetCache.end())
            ++it->second.reference;
        else
            LoadRawAssetBundle(d);
    }
}

std::shared_ptr<engine::AssetBundle> AssetGameMgr::LoadAssetBundle(const std::string& abname) {
    if (auto it = mAssetCache.find(abname); it != mAssetCache.end()) {
        ++it->second.reference;
        return it->second.bundle;
    }
    LoadDependencies(abname);
    return LoadRawAssetBundle(abname);
}

void AssetGameMgr::UnloadAssetBundle(const std::string& abname) {
    auto it = mAssetCache.find(abname);
    if (it == mAssetCache.end()) return;
    if (it->second.reference-- != 1) return;
    UnloadDependencies(abname);
    UnloadRawAssetBundle(abname);
}

void AssetGameMgr::UnloadDependencies(const std::string& abname) {
    for (const std::string& d : Dependencies(abname)) {
        auto it = mAssetCache.find(d);
        if (it == mAssetCache.end()) continue;
        if (it->second.reference-- == 1) UnloadRawAssetBundle(d);
    }
}

void AssetGameMgr::UnloadRawAssetBundle(const std::string& abname) {
    Util::Log("Unload AssetBundle: " + abname);
    auto it = mAssetCache.find(abname);
    if (it == mAssetCache.end()) return;
    it->second.bundle->Unload(false);
    mAssetCache.erase(it);
}

std::shared_ptr<engine::AssetBundle> AssetGameMgr::GetAssetBundle(const std::string& abname) {
    if (auto it = mAssetCache.find(abname); it != mAssetCache.end()) return it->second.bundle;
    return LoadAssetBundle(abname);
}

void AssetGameMgr::UnloadAllAssetBundle(bool dispose) {
    for (auto& [name, data] : mAssetCache) data.bundle->Unload(dispose);
    mAssetCache.clear();
}

std::shared_ptr<engine::Object> AssetGameMgr::LoadAsset(const std::string& path) {
    return LoadAsset(path, IsTemplatePath(path) ? &engine::Template::StaticType() : nullptr);
}

std::shared_ptr<engine::Object> AssetGameMgr::LoadAsset(const std::string& path,
                                                        const engine::TypeInfo* type) {
    std::optional<std::string> abname = GetAssetBundleName(path);
    if (!abname) return nullptr;
    auto bundle = GetAssetBundle(*abname);
    if (!bundle) {
        Util::Log("Load '" + path + "' failed! Please load the AssetBundle '" + *abname +
                  "' first.");
        return nullptr;
    }
    auto asset = bundle->LoadAsset(AssetConfig::AssetName(path), type);
    if (!asset) Util::Log("Load Asset '" + path + "' Failed!!");
    return asset;
}

std::shared_ptr<engine::Object> AssetGameMgr::LoadAsset(const std::string& abname,
                                                        const std::string& name,
                                                        const engine::TypeInfo* type) {
    auto bundle = GetAssetBundle(abname);
    if (!bundle) {
        Util::Log("Load '" + name + "' failed! AssetBundle: " + abname);
        return nullptr;
    }
    auto asset = bundle->LoadAsset(name, type);
    if (!asset) Util::Log("Load Asset '" + name + "' in '" + abname + "' Failed!!");
    return asset;
}

std::shared_ptr<engine::Sprite> AssetGameMgr::LoadSprite(const std::string& path) {
    return Load<engine::Sprite>(path);
}
std::shared_ptr<engine::Texture2D> AssetGameMgr::LoadTexture(const std::string& path) {
    return Load<engine::Texture2D>(path);
}
std::shared_ptr<engine::TextAsset> AssetGameMgr::LoadText(const std::string& path) {
    return Load<engine::TextAsset>(path);
}
std::shared_ptr<engine::Material> AssetGameMgr::LoadMaterial(const std::string& path) {
    return Load<engine::Material>(path);
}
std::shared_ptr<engine::AudioClip> AssetGameMgr::LoadAudioClip(const std::string& path) {
    return Load<engine::AudioClip>(path);
}
std::shared_ptr<engine::VideoClip> AssetGameMgr::LoadVideoClip(const std::string& path) {
    return Load<engine::VideoClip>(path);
}
std::shared_ptr<engine::Template> AssetGameMgr::LoadTemplate(const std::string& path) {
    return Load<engine::Template>(path);
}

std::optional<std::vector<std::shared_ptr<engine::Object>>> AssetGameMgr::LoadAll(
    const std::string& path) {
    std::optional<std::string> abname = GetAssetBundleName(path);
    if (!abname) return std::nullopt;
    auto bundle = GetAssetBundle(*abname);
    if (!bundle) {
        Util::Log("Load '" + path + "' failed! Please load the AssetBundle '" + *abname +
                  "' first.");
        return std::nullopt;
    }
    auto assets = bundle->LoadAssetWithSubAssets(AssetConfig::AssetName(path));
    if (assets.empty()) Util::Log("Load Asset '" + path + "' Failed!!");
    return assets;
}

std::vector<std::shared_ptr<engine::Sprite>> AssetGameMgr::LoadSprites(const std::string& path) {
    std::vector<std::shared_ptr<engine::Sprite>> sprites;
    if (auto all = LoadAll(path))
        for (const auto& asset : *all)
            if (auto sprite = std::dynamic_pointer_cast<engine::Sprite>(asset))
                sprites.push_back(std::move(sprite));
    return sprites;
}

std::shared_ptr<engine::Object> AssetGameMgr::LoadUncachedAsset(const std::string& path) {
    std::optional<std::string> abname = GetAssetBundleName(path);
    if (!abname) return nullptr;
    std::string name = AssetConfig::AssetName(path);
    auto bundle = LoadAssetBundle(*abname);
    if (!bundle) return nullptr;
    Util::Log("Load '" + name + "' in the AssetBundle '" + *abname + "'.");
    auto asset = bundle->LoadAsset(name);
    UnloadAssetBundle(*abname);
    return asset;
}

void AssetGameMgr::AddAssetFlag(const std::string& name) {
    mAssetMap.emplace(name, true);
}

void AssetGameMgr::UnloadAsset(engine::Object* asset) {
    engine::AssetStore::UnloadAsset(asset);
}

void AssetGameMgr::UnloadUnusedAssets() {
    engine::AssetStore::UnloadUnusedAssets();
}

int32_t AssetGameMgr::ReferenceCount(const std::string& abname) const {
    auto it = mAssetCache.find(abname);
    return it == mAssetCache.end() ? 0 : it->second.reference;
}

void AssetGameMgr::OnDestroy() {
    mManifest.reset();
    UnloadAllAssetBundle(false);
}

}  // namespace host
