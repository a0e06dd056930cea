/*
 * Finds, checks and combines a skeleton file, its atlas and its texture. Pack turns the two JSON
 * files into one payload, Decode rebuilds a skeleton from such a payload and a texture the caller
 * supplies, and LoadFiles builds one straight from the source files. All three parse the atlas
 * before the skeleton, because reading the skeleton takes the atlas as input.
 */
#include "engine/skeletal/SkeletonAsset.h"

#include "engine/io/FileUtil.h"
#include "engine/skeletal/JsonCursor.h"
#include "engine/skeletal/SkeletonJson.h"

namespace fs = std::filesystem;

namespace engine::skeletal {
namespace {

const std::string kSkelSuffix = ".skel.json";

void CheckTextureSize(const Atlas& atlas, const Texture2D* texture, const std::string& source) {
    // No texture means no check, so Decode can build a skeleton without one.
    if (!texture) return;
    if (texture->width() != atlas.width() || texture->height() != atlas.height())
        throw std::runtime_error(source + ": size: the atlas says " + std::to_string(atlas.width()) +
                                 "x" + std::to_string(atlas.height()) + " but the texture is " +
                                 std::to_string(texture->width()) + "x" +
                                 std::to_string(texture->height()));
}

}  // namespace

fs::path SkeletonAsset::AtlasFileOf(const fs::path& skeletonFile) {
    std::string source = skeletonFile.string();
    nlohmann::json doc = JsonCursor::Parse(file::ReadText(skeletonFile), source);
    JsonCursor root(doc, "", source);
    root.Object();
    if (root.Has("atlas")) return skeletonFile.parent_path() / root["atlas"].String();
    std::string name = skeletonFile.filename().string();
    // Without an "atlas" member, "hero.skel.json" gives "hero.atlas.json". A name lacking the
    // suffix is kept whole, so "hero.json" gives "hero.json.atlas.json".
    if (name.size() > kSkelSuffix.size() &&
        name.compare(name.size() - kSkelSuffix.size(), kSkelSuffix.size(), kSkelSuffix) == 0)
        name = name.substr(0, name.size() - kSkelSuffix.size());
    return skeletonFile.parent_path() / (name + ".atlas.json");
}

fs::path SkeletonAsset::TextureFileOf(const fs::path& atlasFile) {
    Atlas atlas = Atlas::Parse(file::ReadText(atlasFile), atlasFile.string());
    return atlasFile.parent_path() / atlas.texture();
}

std::string SkeletonAsset::Pack(const fs::path& skeletonFile) {
    fs::path atlasFile = AtlasFileOf(skeletonFile);
    if (!fs::exists(atlasFile))
        throw std::runtime_error(skeletonFile.string() + ": its atlas " + atlasFile.string() +
                                 " is missing");
    std::string atlasText = file::ReadText(atlasFile);
    Atlas atlas = Atlas::Parse(atlasText, atlasFile.string());
    std::string skeletonText = file::ReadText(skeletonFile);
    // The result is dropped: the call is there to throw on a faulty skeleton before anything is
    // packed.
    SkeletonJson::Read(skeletonText, skeletonFile.string(), atlas);
    // ordered_json keeps members in file order, where nlohmann::json would sort them by key.
    nlohmann::ordered_json payload;
    payload["skeleton"] = nlohmann::ordered_json::parse(skeletonText);
    payload["atlas"] = nlohmann::ordered_json::parse(atlasText);
    return payload.dump();
}

std::shared_ptr<SkeletonData> SkeletonAsset::Decode(std::span<const uint8_t> bytes,
                                                    const std::string& source,
                                                    std::shared_ptr<Texture2D> texture) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    nlohmann::json doc = JsonCursor::Parse(text, source);
    JsonCursor root(doc, "", source);
    root.Object();
    Atlas atlas = Atlas::FromJson(root["atlas"].Object(), source + " (atlas)");
    CheckTextureSize(atlas, texture.get(), source + " (atlas)");
    auto data = SkeletonJson::FromJson(root["skeleton"].Object(), source, atlas);
    // Moved only after the size check has read it; the texture may be null here.
    data->texture = std::move(texture);
    return data;
}

std::shared_ptr<SkeletonData> SkeletonAsset::LoadFiles(const fs::path& skeletonFile) {
    fs::path atlasFile = AtlasFileOf(skeletonFile);
    Atlas atlas = Atlas::Parse(file::ReadText(atlasFile), atlasFile.string());
    // Relative to the atlas's folder, which is not the skeleton's when the "atlas" member points
    // into another one.
    fs::path textureFile = atlasFile.parent_path() / atlas.texture();
    std::vector<uint8_t> png = file::ReadAll(textureFile);
    auto texture = Texture2D::Decode(png, textureFile.string());
    CheckTextureSize(atlas, texture.get(), atlasFile.string());
    auto data = SkeletonJson::Read(file::ReadText(skeletonFile), skeletonFile.string(), atlas);
    data->texture = std::move(texture);
    // The name keeps the extensions, as in "hero.skel.json".
    data->SetName(skeletonFile.filename().string());
    return data;
}

}  // namespace engine::skeletal
