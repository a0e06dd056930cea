#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/assets/Texture2D.h"
#include "engine/core/SceneLoader.h"

namespace engine {

// The built-in resources folder: templates shipped with the package under resources/.
class Resources {
public:
    // Supplies the text of resources/<name>.json, or nothing when absent.
    using Source = std::function<std::optional<std::string>(const std::string& name)>;
    static void SetSource(Source source);
    // Null when there is no such template; throws when it exists but does not parse.
    static std::shared_ptr<Template> LoadTemplate(const std::string& name);
    // The image resources/<name>.png of the current package, decoded once; null (with a
    // warning) when there is none. A name may not leave the resources folder.
    static std::shared_ptr<Texture2D> LoadTexture(const std::string& name);
    static void UnloadUnused();
};

}  // namespace engine
