#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "engine/skeletal/SkeletonData.h"

namespace engine::skeletal {

// A skeleton as the pack step ships it: one JSON payload {"skeleton": ..., "atlas": ...}
// beside the atlas's texture, which is an asset of its own.
class SkeletonAsset {
public:
    // The atlas of a skeleton file: the one its "atlas" member names, relative to it, or
    // "<name>.atlas.json" beside "<name>.skel.json".
    static std::filesystem::path AtlasFileOf(const std::filesystem::path& skeletonFile);
    // The atlas's texture file, relative to the atlas.
    static std::filesystem::path TextureFileOf(const std::filesystem::path& atlasFile);

    // Validates both files together and gives the payload. Throws std::runtime_error naming
    // the faulty file and JSON path.
    static std::string Pack(const std::filesystem::path& skeletonFile);
    // Builds the skeleton from a payload; throws std::runtime_error beginning with `source`.
    static std::shared_ptr<SkeletonData> Decode(std::span<const uint8_t> payload,
                                                const std::string& source,
                                                std::shared_ptr<Texture2D> texture);
    // Straight from the source files, texture included: tests, tools and benches.
    static std::shared_ptr<SkeletonData> LoadFiles(const std::filesystem::path& skeletonFile);
};

}  // namespace engine::skeletal
