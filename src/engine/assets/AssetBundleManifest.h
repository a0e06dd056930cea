#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/TypeRegistry.h"

namespace engine {

// Every bundle's complete, transitive dependency list, as stored in "index.u3dres":
//   {"bundles": {"a.u3dres": {"dependencies": ["b.u3dres", ...]}, ...}}
class AssetBundleManifest : public Object {
    GH_TYPE_BODY(AssetBundleManifest)

public:
    // Throws std::runtime_error naming `source` (and the line for a syntax error).
    static std::shared_ptr<AssetBundleManifest> Parse(std::string_view json,
                                                      const std::string& source);

    std::vector<std::string> GetAllAssetBundles() const;  // sorted
    // In stored order; empty for a bundle the manifest does not list.
    const std::vector<std::string>& GetAllDependencies(const std::string& bundle) const;
    // The same manifest always gives the same text.
    std::string ToJson() const;
    void Set(const std::string& bundle, std::vector<std::string> dependencies);

private:
    std::map<std::string, std::vector<std::string>> bundles_;
};

}  // namespace engine
