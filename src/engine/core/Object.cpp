#include "engine/core/Object.h"

#include <atomic>

#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
namespace {
std::atomic<uint64_t> nextInstanceId{1};

Engine* EngineOf(Object* object) {
    if (auto* node = dynamic_cast<Node*>(object)) return &node->GetEngine();
    if (auto* component = dynamic_cast<Component*>(object))
        if (component->GetNode()) return &component->GetNode()->GetEngine();
    return nullptr;
}
}  // namespace

GH_TYPE(Object, "Object") {
    t.Namespace("engine");
    t.Property("name", &Object::GetName, &Object::SetName);
}

Object::Object() : id_(nextInstanceId++) {}
const TypeInfo& Object::GetType() const {
    return StaticType();
}
Object::~Object() = default;

void Object::Destroy(Object* object) {
    if (!object || object->IsDestroyed()) return;
    if (Engine* engine = EngineOf(object))
        engine->QueueDestroy(object);
    else
        object->MarkDestroyed();
}

void Object::DestroyImmediate(Object* object) {
    if (!object) return;
    if (Engine* engine = EngineOf(object))
        engine->DestroyNow(object);
    else
        object->MarkDestroyed();
}

}  // namespace engine
