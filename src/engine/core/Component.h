#pragma once

#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

class Node;
class Engine;

// A piece of behaviour attached to a node. Hooks, in lifecycle order: Awake (inside
// AddComponent when the node is active, else at first activation), OnEnable, Start (at the
// beginning of the first frame step in which it is enabled on an active node), Update /
// FixedUpdate / LateUpdate, OnDisable, OnDestroy. OnApplicationPause reaches every component.
class Component : public Object {
    GH_TYPE_BODY(Component)

public:
    Node* GetNode() const { return node_; }
    Engine& GetEngine() const;
    // Enabled flag and active node: whether the per-frame hooks run.
    bool IsActiveAndEnabled() const;
    virtual bool IsEnabledSelf() const { return true; }

    // Shortcuts onto the node.
    template <class T>
    T* GetComponent() const;

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) {}

private:
    friend class Node;
    friend class Engine;
    friend class Behaviour;

    Node* node_ = nullptr;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledHookRan_ = false;  // OnEnable ran without a matching OnDisable
};

// A component with an enabled flag.
class Behaviour : public Component {
    GH_TYPE_BODY(Behaviour)

public:
    bool IsEnabledSelf() const override { return enabled_; }
    bool GetEnabled() const { return enabled_; }
    void SetEnabled(bool enabled);

private:
    bool enabled_ = true;
};

}  // namespace engine
