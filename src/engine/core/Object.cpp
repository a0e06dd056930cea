#include "engine/core/Object.h"

#include <atomic>

#include "engine/core/Engine.h"
#include "engine/core/SceneLoader.h"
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

// Scripts' ways of making and ending scene objects. Every class table carries them, as every
// bound type is an object.
namespace {
void DestroyLater(Object* object, float delay) {
    Object::Destroy(object, delay);
}
void DestroyAtEnd(Object* object) {
    Object::Destroy(object);
}
Node* CloneUnder(Object* original, Node* parent) {
    if (!original) throw std::invalid_argument("nothing to instantiate");
    if (parent) parent->RefuseIfDestroyed("instantiate under");
    if (auto* node = dynamic_cast<Node*>(original)) return node->Clone(parent);
    if (auto* tpl = dynamic_cast<Template*>(original))
        return tpl->Instantiate(parent, parent ? &parent->GetEngine() : nullptr);
    throw std::invalid_argument("cannot instantiate a " + original->GetType().FullName() +
                                "; a node or a template can be");
}
Node* Clone(Object* original) {
    return CloneUnder(original, nullptr);
}
}  // namespace

GH_TYPE(Object, "Object") {
    t.Namespace("engine");
    t.Property("name", &Object::GetName, &Object::SetName);
    t.Method("GetInstanceID", &Object::GetInstanceID);
    t.StaticMethod("Destroy", &DestroyAtEnd);
    t.Params({"obj"});
    t.StaticMethod("Destroy", &DestroyLater);
    t.Params({"obj", "delay"});
    t.StaticMethod("DestroyImmediate", &Object::DestroyImmediate);
    t.Params({"obj"});
    t.StaticMethod("Instantiate", &Clone);
    t.Params({"original"});
    t.StaticMethod("Instantiate", &CloneUnder);
    t.Params({"original", "parent"});
    t.StaticMethod("DontDestroyOnLoad", &Engine::DontDestroyOnLoad);
    t.Params({"target"});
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

void Object::Destroy(Object* object, float delay) {
    if (!object || object->IsDestroyed()) return;
    Engine* engine = EngineOf(object);
    if (delay <= 0 || !engine) {
        Destroy(object);
        return;
    }
    std::weak_ptr<Object> weak = object->weak_from_this();
    engine->Tasks().Invoke("Destroy", object, delay, [weak] {
        if (auto strong = weak.lock()) Destroy(strong.get());
    });
}

void Object::DestroyImmediate(Object* object) {
    if (!object) return;
    if (Engine* engine = EngineOf(object))
        engine->DestroyNow(object);
    else
        object->MarkDestroyed();
}

}  // namespace engine
