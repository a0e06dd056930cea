/*
 * Registers the component base types with scripts and turns changes of the enabled flag into
 * engine hooks.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

GH_TYPE(Component, "Component") {
    t.Namespace("engine");
    t.Base<Object>();
    t.Property("node", &Component::GetNode);
}

GH_TYPE(Behaviour, "Behaviour") {
    t.Namespace("engine");
    t.Base<Component>();
    t.Property("enabled", &Behaviour::GetEnabled, &Behaviour::SetEnabled);
    t.Property("isActiveAndEnabled", &Behaviour::IsActiveAndEnabled);
}

Engine& Component::GetEngine() const {
    return node_->GetEngine();
}

bool Component::IsActiveAndEnabled() const {
    return !IsDestroyed() && node_ && IsEnabledSelf() && node_->IsActiveInHierarchy();
}

void Behaviour::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The flag is stored but no hook runs yet: a component that has not woken or sits on an
    // inactive node gets OnEnable from the engine at activation, if it is enabled by then.
    if (!awoken_ || IsDestroyed() || !GetNode() || !GetNode()->IsActiveInHierarchy()) return;
    GetEngine().SetEnabledHook(this, enabled);
}

}  // namespace engine
