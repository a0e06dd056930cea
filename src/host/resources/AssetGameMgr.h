#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/Material.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture2D.h"
#include "engine/assets/VideoClip.h"
#include "engine/core/SceneLoader.h"
#include "host/core/GameMgr.h"

namespace host {

// Loads every packaged asset by its asset path: maps the path to a bundle through the asset
// configuration, opens that bundle with all it depends on, and counts the holders of each open
// bundle so a shared dependency closes only after its last holder lets go. Main thread only.
class AssetGameMgr : public GameMgr {
    GH_TYPE_BODY(AssetGameMgr)

public:
    struct AssetData {
        std::shared_ptr<engine::AssetBundle> bundle;
        int32_t reference = 0;
    };

    // Reads "index.u3dres" and "assetconfig.u3dres"; throws std::runtime_error naming the file
    // when either is missing or malformed, and the manager stays unusable.
    void Initialize() override;

    std::string GetAssetPath(const std::string& name) const;
    std::shared_ptr<engine::AssetBundleManifest> LoadAssetManifest(const std::string& path);
    std::map<std::string, int32_t> LoadAssetConfig(const std::string& path);
    std::optional<std::string> GetAssetBundleName(const std::string& path);

    std::shared_ptr<engine::AssetBundle> LoadAssetBundle(const std::string& abname);
    void UnloadAssetBundle(const std::string& abname);
    std::shared_ptr<engine::AssetBundle> GetAssetBundle(const std::string& abname);
    void UnloadAllAssetBundle(bool dispose);
    std::shared_ptr<engine::AssetBundle> LoadRawAssetBundle(const std::string& abname);
    void UnloadRawAssetBundle(const std::string& abname);
    void LoadDependencies(const std::string& abname);
    void UnloadDependencies(const std::string& abname);

    // A ".prefab" path loads the template of that name; any other the first asset of the name.
    std::shared_ptr<engine::Object> LoadAsset(const std::string& path);
    std::shared_ptr<engine::Object> LoadAsset(const std::string& path,
                                              const engine::TypeInfo* type);
    std::shared_ptr<engine::Object> LoadAsset(const std::string& abname, const std::string& name,
                                              const engine::TypeInfo* type);
    template <class T>
    std::shared_ptr<T> Load(const std::string& path) {
        return std::dynamic_pointer_cast<T>(LoadAsset(path, &T::StaticType()));
    }
    std::shared_ptr<engine::Sprite> LoadSprite(const std::string& path);
    std::shared_ptr<engine::Texture2D> LoadTexture(const std::string& path);
    std::shared_ptr<engine::TextAsset> LoadText(const std::string& path);
    std::shared_ptr<engine::Material> LoadMaterial(const std::string& path);
    std::shared_ptr<engine::AudioClip> LoadAudioClip(const std::string& path);
    std::shared_ptr<engine::VideoClip> LoadVideoClip(const std::string& path);
    std::shared_ptr<engine::Template> LoadTemplate(const std::string& path);
    std::optional<std::vector<std::shared_ptr<engine::Object>>> LoadAll(const std::string& path);
    std::vector<std::shared_ptr<engine::Sprite>> LoadSprites(const std::string& path);
    std::shared_ptr<engine::Object> LoadUncachedAsset(const std::string& path);

    void AddAssetFlag(const std::string& name);
    void UnloadAsset(engine::Object* asset);
    void UnloadUnusedAssets();

    // Read access for the boot, the script loaders and tests.
    const std::map<std::string, AssetData>& AssetCache() const { return mAssetCache; }
    const std::map<std::string, bool>& AssetMap() const { return mAssetMap; }
    int32_t ReferenceCount(const std::string& abname) const;

protected:
    void OnDestroy() override;

private:
    std::shared_ptr<engine::AssetBundle> OpenBundleFile(const std::string& fullPath);
    const std::vector<std::string>& Dependencies(const std::string& abname) const;

    std::shared_ptr<engine::AssetBundleManifest> mManifest;
    std::map<std::string, int32_t> mAssetConfig;
    std::map<std::string, std::string> mAssetIndex;
    std::map<std::string, AssetData> mAssetCache;
    std::map<std::string, bool> mAssetMap;
};

}  // namespace host
