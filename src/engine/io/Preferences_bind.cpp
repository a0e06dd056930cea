/*
 * Exposes the preference store to scripts as the static type PlayerPrefs, whose functions forward
 * straight to Preferences and keep no state of their own. Each getter is registered twice under
 * one name, with and without a default value, so a script can call either form.
 */
#include "engine/core/TypeRegistry.h"
#include "engine/io/Preferences.h"

namespace engine {
namespace {

// The preferences as scripts reach them; the store itself knows nothing of scripts.
class PlayerPrefs {
    GH_STATIC_TYPE_BODY(PlayerPrefs)
};

}  // namespace

GH_TYPE(PlayerPrefs, "PlayerPrefs") {
    t.Namespace("engine").Static();
    // A function pointer carries no default arguments, so the one-argument form needs a lambda:
    // the call inside it picks up the default declared in Preferences, here 0.
    t.StaticFunction<int(const std::string&)>(
        "GetInt", [](const std::string& key) { return Preferences::GetInt(key); });
    // Names the arguments of the registration just above, so the two must stay together when lines
    // move.
    t.Params({"key"});
    t.StaticFunction<int(const std::string&, int)>("GetInt", &Preferences::GetInt);
    t.Params({"key", "defaultValue"});
    t.StaticFunction<float(const std::string&)>(
        "GetFloat", [](const std::string& key) { return Preferences::GetFloat(key); });
    t.Params({"key"});
    t.StaticFunction<float(const std::string&, float)>("GetFloat", &Preferences::GetFloat);
    t.Params({"key", "defaultValue"});
    t.StaticFunction<std::string(const std::string&)>(
        "GetString", [](const std::string& key) { return Preferences::GetString(key); });
    t.Params({"key"});
    t.StaticFunction<std::string(const std::string&, const std::string&)>(
        "GetString", &Preferences::GetString);
    t.Params({"key", "defaultValue"});
    t.StaticMethod("SetInt", &Preferences::SetInt);
    t.Params({"key", "value"});
    t.StaticMethod("SetFloat", &Preferences::SetFloat);
    t.Params({"key", "value"});
    t.StaticMethod("SetString", &Preferences::SetString);
    t.Params({"key", "value"});
    t.StaticMethod("HasKey", &Preferences::HasKey);
    t.Params({"key"});
    t.StaticMethod("DeleteKey", &Preferences::DeleteKey);
    t.Params({"key"});
    t.StaticMethod("DeleteAll", &Preferences::DeleteAll);
    t.StaticMethod("Save", &Preferences::Save);
}

}  // namespace engine
