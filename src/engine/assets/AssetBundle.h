#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/BundleWriter.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

class ZipReader;

// A bundle file opened for loading: a zip archive whose "bundle.json" lists the assets (name,
// type, payload entry, source path, metadata, sub-assets) and whose other entries hold the
// payloads. Main thread only.
class AssetBundle : public Object {
    GH_TYPE_BODY(AssetBundle)

public:
    ~AssetBundle() override;

    // Reads only the zip's directory and bundle.json. Throws std::runtime_error whose message
    // begins with the file path: missing file, not a zip, truncated, no bundle.json, or a table
    // of contents ParseTableOfContents refuses.
    static std::shared_ptr<AssetBundle> LoadFromFile(const std::filesystem::path& file);
    // The same for a bundle's bytes; `name` stands for the file.
    static std::shared_ptr<AssetBundle> LoadFromMemory(std::vector<uint8_t> bytes,
                                                       const std::string& name);

    // Parses bundle.json. Throws std::runtime_error beginning with `source` for text that is
    // not JSON (with line and column), a record without name, type or entry, an unknown type,
    // an entry `hasEntry` denies, two assets with one name and type, or sub-assets that are
    // not sprites of a texture.
    static std::vector<BundleAssetRecord> ParseTableOfContents(
        std::string_view json, const std::string& source,
        const std::function<bool(std::string_view entry)>& hasEntry);

    // The first asset of that name whose type is `type` or derives from it (any type when
    // null), main assets before sub-assets, in table order. Decoded on first load and shared
    // while it is alive. Null when absent; a payload that fails to decode is logged, naming
    // bundle and entry, and gives null.
    std::shared_ptr<Object> LoadAsset(std::string_view name, const TypeInfo* type = nullptr);
    template <class T>
    std::shared_ptr<T> LoadAsset(std::string_view name) {
        return std::dynamic_pointer_cast<T>(LoadAsset(name, &T::StaticType()));
    }
    // The asset followed by all its sub-assets (a texture, then its sprites). Empty when
    // absent.
    std::vector<std::shared_ptr<Object>> LoadAssetWithSubAssets(std::string_view name,
                                                                const TypeInfo* type = nullptr);
    // Main assets and sub-assets alike.
    bool Contains(std::string_view name) const;
    // Main assets, once per name, in table order.
    std::vector<std::string> GetAllAssetNames() const;
    const std::filesystem::path& Path() const { return path_; }

    // Closes the archive and marks the bundle itself destroyed. With true, every asset loaded
    // from it is destroyed as well; with false they stay alive for whoever holds them.
    void Unload(bool unloadAllLoadedObjects);
    bool IsOpen() const { return zip_ != nullptr; }

    // Every open bundle, in the order they were opened.
    static std::vector<AssetBundle*> GetAllLoadedAssetBundles();
    // The asset recorded under that source path ("path") in the first open bundle that has
    // one of that type, loaded; null when none does. Sprites share their texture's path, after
    // it. Templates and materials refer to assets this way.
    static std::shared_ptr<Object> ResolveReference(std::string_view assetPath,
                                                    const TypeInfo* type = nullptr);

    // The forms scripts call, with types named by text. An unknown type name throws
    // std::invalid_argument.
    Object* LoadAssetByName(const std::string& name);
    Object* LoadAssetByName(const std::string& name, const std::string& typeName);
    bool ContainsByName(const std::string& name) const { return Contains(name); }

private:
    static std::shared_ptr<AssetBundle> Open(
        const std::filesystem::path& file, const std::function<std::unique_ptr<ZipReader>()>& open);

    struct Item {
        size_t record = 0;
        size_t sub = kMain;
        const TypeInfo* type = nullptr;
        std::weak_ptr<Object> cache;
    };
    static constexpr size_t kMain = SIZE_MAX;

    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const {
            return std::hash<std::string_view>{}(name);
        }
    };
    using Index = std::unordered_map<std::string, std::vector<size_t>, NameHash, std::equal_to<>>;

    AssetBundle(std::filesystem::path path, std::unique_ptr<ZipReader> zip,
                std::vector<BundleAssetRecord> records);
    void BuildIndex();
    std::optional<size_t> Find(const Index& index, std::string_view key,
                               const TypeInfo* type) const;
    std::shared_ptr<Object> LoadItem(size_t item);
    std::shared_ptr<Object> Decode(const Item& item);
    std::string SourceOf(const BundleAssetRecord& record) const;
    void Close();

    std::filesystem::path path_;
    std::unique_ptr<ZipReader> zip_;
    std::vector<BundleAssetRecord> records_;
    std::vector<Item> items_;       // main assets, then sub-assets, each in table order
    std::vector<size_t> firstSub_;  // per record, where its sub-assets start in items_
    Index byName_;
    Index byPath_;
};

}  // namespace engine
