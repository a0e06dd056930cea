#include "engine/assets/Resources.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
namespace {

// The built-in resources folder for scripts: templates by name, and images.
class ScriptResources {
    GH_STATIC_TYPE_BODY(ScriptResources)
};

}  // namespace

GH_TYPE(ScriptResources, "Resources") {
    t.Namespace("engine").Static();
    t.StaticFunction<std::shared_ptr<Template>(const std::string&)>("Load", &Resources::LoadTemplate);
    t.Params({"name"});
    t.StaticFunction<std::shared_ptr<Texture2D>(const std::string&)>("LoadTexture",
                                                                    &Resources::LoadTexture);
    t.Params({"name"});
    t.StaticMethod("UnloadUnusedAssets", &Resources::UnloadUnused);
}

}  // namespace engine
