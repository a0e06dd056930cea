#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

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
    static void UnloadUnused();
};

}  // namespace engine
