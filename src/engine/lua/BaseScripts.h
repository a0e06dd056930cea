#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/lua/FileSource.h"

namespace engine::lua {

// The binding layer's own scripts: the frame events, the script-side coroutine helpers and the
// runtime's entry. They run through the state's file source like any game script, so the pack
// step puts them into the script bundles beside the game's scripts.
struct BaseScript {
    std::string file;  // file name in the scripts' root folder, "gamehost_runtime.lua"
    std::string source;
};

const std::vector<BaseScript>& BaseScripts();

// The base scripts alone, for a state that the host's tools start to look at the runtime.
class BaseScriptSource : public FileSource {
public:
    std::optional<std::string> ReadFile(const std::string& fileName) override {
        for (const BaseScript& s : BaseScripts())
            if (s.file == fileName || s.file == fileName + ".lua") return s.source;
        return std::nullopt;
    }
};

// The value types' operations (Vector3, Color, ...), run when the host types are bound.
inline constexpr const char* kValuesScript = "gamehost_values.lua";

// Host lists and dictionaries read as tables (list[i], #list, pairs), run once the host types
// are bound.
inline constexpr const char* kCollectionsScript = "gamehost_collections.lua";

// The module the runtime requires when it starts; it requires the other base scripts.
inline constexpr const char* kRuntimeModule = "gamehost_runtime";

}  // namespace engine::lua
