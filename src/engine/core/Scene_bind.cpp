/*
 * Exposes the running scene to scripts as static functions and a computed property. Each binding
 * asks for the current engine when it is called, so no engine pointer is kept between calls.
 */
#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
namespace {

// The running scene for scripts: lookups from its roots and loading another scene.
class Scene {
    GH_STATIC_TYPE_BODY(Scene)
};

// With no current engine, a script's call ends in std::logic_error rather than a null dereference.
Engine& Running() {
    Engine* engine = Engine::Current();
    if (!engine) throw std::logic_error("no engine is running");
    return *engine;
}

}  // namespace

GH_TYPE(Scene, "Scene") {
    t.Namespace("engine").Static();
    t.StaticFunction<Node*(const std::string&)>(
        "Find", [](const std::string& path) { return Running().Find(path); });
    t.Params({"path"});
    t.StaticFunction<Node*(const std::string&)>(
        "FindWithTag", [](const std::string& tag) { return Running().FindWithTag(tag); });
    t.Params({"tag"});
    t.StaticFunction<void(int)>("Load", [](int index) { Running().LoadScene(index); });
    t.Params({"index"});
    t.StaticComputed<int>("activeIndex", [] { return Running().ActiveSceneIndex(); });
}

}  // namespace engine
