/*
 * Gives scripts three static log functions under the name Debug in the engine namespace, each
 * passing its text unchanged to the engine log at info, warning or error level.
 */
#include "engine/lua/ScriptDebug.h"

#include "engine/core/Log.h"

namespace engine::lua {

GH_TYPE(ScriptDebug, "Debug") {
    t.Namespace("engine").Static();
    t.StaticMethod("Log", &ScriptDebug::Log);
    t.StaticMethod("LogWarning", &ScriptDebug::LogWarning);
    t.StaticMethod("LogError", &ScriptDebug::LogError);
}

void ScriptDebug::Log(const std::string& message) {
    engine::Log::Info(message);
}

void ScriptDebug::LogWarning(const std::string& message) {
    engine::Log::Warning(message);
}

void ScriptDebug::LogError(const std::string& message) {
    engine::Log::Error(message);
}

}  // namespace engine::lua
