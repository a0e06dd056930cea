/*
 * Reads, holds and writes a table from bundle name to the names of the bundles it depends on.
 * Parse fills the table from JSON and Set changes it entry by entry, the getters answer from it,
 * and ToJson writes the shape that Parse reads. Parse checks structure alone: a dependency that is
 * not itself a listed bundle is accepted.
 */
#include "engine/assets/AssetBundleManifest.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace engine {
namespace {

using json = nlohmann::json;

[[noreturn]] void Fail(const std::string& source, const std::string& what) {
    throw std::runtime_error(source + ": " + what);
}

std::vector<std::string> Dependencies(const json& entry, const std::string& bundle,
                                      const std::string& source) {
    if (!entry.is_object()) Fail(source, "bundle '" + bundle + "' must be an object");
    std::vector<std::string> out;
    // A bundle without the key has no dependencies, but a key holding null or a single string is
    // refused.
    if (!entry.contains("dependencies")) return out;
    const json& list = entry["dependencies"];
    if (!list.is_array()) Fail(source, "dependencies of '" + bundle + "' must be a list");
    for (const json& name : list) {
        if (!name.is_string())
            Fail(source, "dependencies of '" + bundle + "' must be bundle names");
        out.push_back(name.get<std::string>());
    }
    return out;
}

}  // namespace

std::shared_ptr<AssetBundleManifest> AssetBundleManifest::Parse(std::string_view text,
                                                                const std::string& source) {
    json root;
    try {
        root = json::parse(text);
    } catch (const json::parse_error& e) {
        Fail(source, e.what());
    }
    if (!root.is_object() || !root.contains("bundles") || !root["bundles"].is_object())
        Fail(source, "a manifest needs a \"bundles\" object");
    auto manifest = std::make_shared<AssetBundleManifest>();
    // A throw from Dependencies drops the half-filled manifest, so the caller gets the complete
    // table or an error.
    for (const auto& [bundle, entry] : root["bundles"].items())
        manifest->bundles_[bundle] = Dependencies(entry, bundle, source);
    return manifest;
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
    std::vector<std::string> out;
    out.reserve(bundles_.size());
    for (const auto& [bundle, dependencies] : bundles_) out.push_back(bundle);
    return out;
}

const std::vector<std::string>& AssetBundleManifest::GetAllDependencies(
    const std::string& bundle) const {
    // The static empty list lets an unknown bundle return a reference that stays valid after the
    // call. A bundle that depends on nothing also gives an empty list, so callers cannot tell the
    // two apart.
    static const std::vector<std::string> none;
    auto it = bundles_.find(bundle);
    return it == bundles_.end() ? none : it->second;
}

std::string AssetBundleManifest::ToJson() const {
    nlohmann::ordered_json bundles = nlohmann::ordered_json::object();
    // The nested braces make a JSON object, so an entry reads "ui": {"dependencies": ["fonts"]}.
    for (const auto& [bundle, dependencies] : bundles_)
        bundles[bundle] = {{"dependencies", dependencies}};
    return nlohmann::ordered_json{{"bundles", bundles}}.dump(2) + "\n";
}

// Replaces the bundle's earlier list rather than adding to it.
void AssetBundleManifest::Set(const std::string& bundle, std::vector<std::string> dependencies) {
    bundles_[bundle] = std::move(dependencies);
}

// Scripts get the two queries; Parse, Set and ToJson are not registered.
GH_TYPE(AssetBundleManifest, "AssetBundleManifest") {
    t.Namespace("engine");
    t.Base<Object>();
    t.Method("GetAllAssetBundles", &AssetBundleManifest::GetAllAssetBundles);
    t.Method("GetAllDependencies", &AssetBundleManifest::GetAllDependencies);
}

}  // namespace engine
