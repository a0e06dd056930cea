#pragma once

#include <string>

#include "engine/core/TypeRegistry.h"

namespace engine::lua {

// The binding layer's own log for scripts and its base scripts ("engine.Debug.LogError"): it
// writes to the engine log whatever the host's log switches say, so that script failures are
// never silent.
class ScriptDebug {
    GH_STATIC_TYPE_BODY(ScriptDebug)

public:
    static void Log(const std::string& message);
    static void LogWarning(const std::string& message);
    static void LogError(const std::string& message);
};

}  // namespace engine::lua
