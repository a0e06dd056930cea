#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

struct BundleSubAsset {
    std::string name;
    std::string type;
    nlohmann::ordered_json meta = nlohmann::ordered_json::object();
};

// One asset in a bundle's table of contents ("bundle.json").
struct BundleAssetRecord {
    std::string name;   // asset name: file name without folders and extension
    std::string type;   // "Texture2D", "Sprite", "TextAsset", "Material", "AudioClip",
                        // "VideoClip", "Font", "Template", "SkeletonData" or
                        // "AssetBundleManifest"
    std::string entry;  // payload entry inside the zip, e.g. "ui/main/panel.png"
    std::string path;   // source asset path, for AssetBundle::ResolveReference; may be empty
    nlohmann::ordered_json meta = nlohmann::ordered_json::object();  // type-specific
    // Sprites of a texture, sharing its entry; meta {"rect":[x,y,w,h],"pivot":[px,py],
    // "border":[l,b,r,t],"pixelsPerUnit":100}. The initialiser lets brace-initialised records
    // leave it out without a warning.
    std::vector<BundleSubAsset> subassets = {};
};

// Builds a bundle file for the pack step. The same adds always give the same bytes, so that
// version lists only change when content does.
class BundleWriter {
public:
    void Add(BundleAssetRecord record, std::vector<uint8_t> payload);

    // Writes the zip atomically (a temporary beside it, then a rename): bundle.json first, then
    // the payloads in the order added, deflated, with a fixed time (1980-01-01 00:00) and fixed
    // attributes. Throws std::runtime_error naming the file on I/O failure, on two payloads
    // with one entry name, and on a table of contents the reader would refuse (such as two
    // assets with one name and type).
    void Write(const std::filesystem::path& file) const;

    // bundle.json for these records: {"format": 1, "assets": [...]}, two-space indent.
    static std::string TableOfContents(std::span<const BundleAssetRecord> records);

private:
    std::vector<BundleAssetRecord> records_;
    std::vector<std::vector<uint8_t>> payloads_;
};

}  // namespace engine
