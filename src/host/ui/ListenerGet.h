#pragma once

#include "engine/core/Component.h"
#include "engine/core/Node.h"

namespace host {

// The listener of type T on a node, added when the node has none; null for no node. The
// component form acts on the node carrying the component.
template <class T>
T* ListenerOn(engine::Node* node) {
    if (!node) return nullptr;
    if (T* existing = node->GetComponent<T>()) return existing;
    return node->AddComponent<T>();
}
template <class T>
T* ListenerOn(engine::Component* component) {
    return component ? ListenerOn<T>(component->GetNode()) : nullptr;
}

}  // namespace host
