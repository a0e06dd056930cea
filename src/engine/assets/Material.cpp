/*
 * Turns a JSON description into a material: a shader name plus floats, colours and textures looked
 * up by property name. Parse checks each section's shape and stores the texture paths, then asks
 * the resolver for the textures themselves. Paths and textures are kept in separate maps, so a
 * property whose texture did not resolve is still known by its path. ReferencedPaths shares the
 * path-reading step with Parse, so both accept the same "textures" section.
 */
#include "engine/assets/Material.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/assets/JsonNumber.h"

namespace engine {
namespace {

using json = nlohmann::json;

[[noreturn]] void Fail(const std::string& source, const std::string& what) {
    throw std::runtime_error(source + ": " + what);
}

// An absent section is empty; a present one must be an object.
const json& Section(const json& payload, const char* key, const std::string& source) {
    // Returned by reference for an absent key, so it must be static. Otherwise the result points
    // into `payload`, which has to outlive its use.
    static const json empty = json::object();
    if (!payload.contains(key)) return empty;
    const json& section = payload[key];
    if (!section.is_object()) Fail(source, std::string("\"") + key + "\" must be an object");
    return section;
}

// The map sorts by property name, which fixes the order in which Parse resolves textures and
// ReferencedPaths lists them.
std::map<std::string, std::string> TexturePathsOf(const json& payload, const std::string& source) {
    std::map<std::string, std::string> paths;
    for (const auto& [name, path] : Section(payload, "textures", source).items()) {
        if (!path.is_string()) Fail(source, "texture " + name + " must be an asset path");
        paths[name] = path.get<std::string>();
    }
    return paths;
}

Color ToColor(const json& j, const std::string& name, const std::string& source) {
    // Alpha starts at 1, so [1, 0.5, 0] becomes opaque {1, 0.5, 0, 1}.
    float c[4] = {0, 0, 0, 1};
    // The size is checked before the loop, which keeps the index within the four floats; the first
    // element that is not a usable number ends the loop.
    bool ok = j.is_array() && (j.size() == 3 || j.size() == 4);
    for (size_t i = 0; ok && i < j.size(); ++i) {
        std::optional<float> v = JsonFloat(j[i]);
        ok = v.has_value();
        c[i] = v.value_or(0);
    }
    if (!ok) Fail(source, "colour " + name + " must be a list of 3 or 4 numbers");
    return {c[0], c[1], c[2], c[3]};
}

}  // namespace

std::shared_ptr<Material> Material::Parse(std::string_view text, const std::string& source,
                                          const TextureResolver& resolve) {
    json payload;
    try {
        payload = json::parse(text);
    } catch (const json::parse_error& e) {
        Fail(source, e.what());
    }
    if (!payload.is_object()) Fail(source, "a material must be an object");
    auto material = std::make_shared<Material>();
    if (payload.contains("shader")) {
        if (!payload["shader"].is_string()) Fail(source, "\"shader\" must be a string");
        material->shader_ = payload["shader"].get<std::string>();
    }
    for (const auto& [name, value] : Section(payload, "floats", source).items()) {
        std::optional<float> v = JsonFloat(value);
        if (!v) Fail(source, "float " + name + " must be a number");
        material->floats_[name] = *v;
    }
    for (const auto& [name, value] : Section(payload, "colors", source).items())
        material->colors_[name] = ToColor(value, name, source);
    material->texturePaths_ = TexturePathsOf(payload, source);
    // Without a resolver, each listed texture gets a null entry: GetTexture returns null for it,
    // while HasProperty still says true.
    for (const auto& [name, path] : material->texturePaths_)
        material->textures_[name] = resolve ? resolve(path) : nullptr;
    return material;
}

// Lists each path once, at its first use in property order: textures a = "x.png", b = "y.png", c =
// "x.png" give "x.png", "y.png". A payload that is not an object gives an empty list, but a
// malformed "textures" section throws, with "material" standing where a source name would.
std::vector<std::string> Material::ReferencedPaths(const nlohmann::json& payload) {
    std::vector<std::string> out;
    if (!payload.is_object()) return out;
    for (const auto& [name, path] : TexturePathsOf(payload, "material"))
        if (std::find(out.begin(), out.end(), path) == out.end()) out.push_back(path);
    return out;
}

// The maps are copied, so setting a property on the copy leaves the original alone, but the
// texture objects themselves are shared. A new field has to be added here as well.
std::shared_ptr<Material> Material::Clone() const {
    auto copy = std::make_shared<Material>(shader_);
    copy->floats_ = floats_;
    copy->colors_ = colors_;
    copy->texturePaths_ = texturePaths_;
    copy->textures_ = textures_;
    return copy;
}

float Material::GetFloat(const std::string& name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}

// An unset colour reads as transparent black, unlike a parsed three-number colour, whose alpha is
// 1.
Color Material::GetColor(const std::string& name) const {
    auto it = colors_.find(name);
    return it == colors_.end() ? Color{0, 0, 0, 0} : it->second;
}

// Looks at the paths as well as the textures, so a property read from JSON still counts after
// SetTexture has cleared its texture.
bool Material::HasProperty(const std::string& name) const {
    return floats_.contains(name) || colors_.contains(name) || texturePaths_.contains(name) ||
           textures_.contains(name);
}

// Null means either an unknown name or a texture that did not resolve; HasProperty tells them
// apart.
std::shared_ptr<Texture2D> Material::GetTexture(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second;
}

GH_TYPE(Material, "Material") {
    t.Namespace("engine");
    t.Base<Object>();
    t.Property("shader", &Material::shader);
    t.Method("GetFloat", &Material::GetFloat);
    t.Method("SetFloat", &Material::SetFloat);
    t.Method("GetColor", &Material::GetColor);
    t.Method("SetColor", &Material::SetColor);
    t.Method("HasProperty", &Material::HasProperty);
    t.Method("GetTexture", &Material::GetTexture);
    t.Method("SetTexture", &Material::SetTexture);
}

// Passing null removes the entry instead of storing a null. The path recorded by Parse is not
// touched either way.
void Material::SetTexture(const std::string& name, std::shared_ptr<Texture2D> texture) {
    if (texture)
        textures_[name] = std::move(texture);
    else
        textures_.erase(name);
}

}  // namespace engine
