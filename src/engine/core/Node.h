#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Engine;

// A transform in a tree, with components. Nodes belong to an engine: a root node lives in the
// engine's scene list, every other node in its parent's child list.
class Node : public Object {
    GH_TYPE_BODY(Node)

public:
    // Creates a node under `parent`, or a root node of `engine` when parent is null.
    static Node* Create(std::string name, Node* parent = nullptr, Engine* engine = nullptr);

    Engine& GetEngine() const { return *engine_; }

    const std::string& GetTag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    // 0..31; a camera draws a canvas whose node's layer its culling mask holds.
    int layer = 0;

    bool GetActiveSelf() const { return activeSelf_; }
    bool IsActiveInHierarchy() const;
    void SetActive(bool active);

    // --- tree -----------------------------------------------------------------------------
    Node* GetParent() const { return parent_; }
    Node* GetRoot();
    // Re-parents, keeping local values. Null makes it a root node.
    void SetParent(Node* parent);
    // With worldPositionStays, the local values change instead so that the node keeps its
    // place, rotation and (as far as a scale without shear can) its size in the world.
    void SetParent(Node* parent, bool worldPositionStays);
    int GetChildCount() const { return static_cast<int>(children_.size()); }
    Node* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    // Names separated by '/', resolved downwards; the first match at each level wins.
    Node* Find(std::string_view path) const;
    Node* FindByName(std::string path) const { return Find(path); }
    const std::vector<std::shared_ptr<Node>>& Children() const { return children_; }
    // The path from the root, for messages ("UIRoot/UIWindow/Panel").
    std::string GetPath() const;

    // --- transform ------------------------------------------------------------------------
    Vector3 localPosition;
    Vector3 localEulerAngles;
    Vector3 localScale{1, 1, 1};
    Quaternion GetLocalRotation() const { return EulerToQuaternion(localEulerAngles); }
    void SetLocalRotation(Quaternion rotation) { localEulerAngles = QuaternionToEuler(rotation); }
    // In the world: through every parent's position, rotation and scale.
    Vector3 GetPosition() const { return parent_ ? parent_->TransformPoint(localPosition) : localPosition; }
    void SetPosition(Vector3 world);
    Quaternion GetRotation() const;
    void SetRotation(Quaternion world);
    Vector3 GetLossyScale() const;
    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;

    // A copy of the subtree, named "<name>(Clone)", below `parent` (a root when null): the same
    // transform, components with the values of their fields and properties, and children. The
    // copy's components wake once the whole copy exists.
    Node* Clone(Node* parent) const;

    // --- components -----------------------------------------------------------------------
    template <class T>
    T* AddComponent() {
        static_assert(std::is_base_of_v<Component, T>);
        return static_cast<T*>(Attach(std::make_shared<T>()));
    }
    // Attaches an already constructed component; runs its creation hook inside the call.
    Component* Attach(std::shared_ptr<Component> component);

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (!c->IsDestroyed())
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (!c->IsDestroyed())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const Node* n = this; n; n = n->parent_)
            if (T* t = n->GetComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren() const {
        if (T* t = GetComponent<T>()) return t;
        for (const auto& child : children_)
            if (T* t = child->GetComponentInChildren<T>()) return t;
        return nullptr;
    }
    // By registered type name; throws std::invalid_argument for a name that is no component.
    Component* AddComponentByTypeName(std::string_view typeName);
    // By registered type name, including base names ("Behaviour").
    Component* GetComponentByTypeName(std::string_view typeName) const;
    std::vector<Component*> GetComponentsByTypeName(std::string_view typeName) const;
    Component* GetComponentInParentByTypeName(std::string_view typeName) const;
    // Depth first, this node first; inactive nodes only when asked.
    Component* GetComponentInChildrenByTypeName(std::string_view typeName,
                                                bool includeInactive) const;
    std::vector<Component*> GetComponentsInChildrenByTypeName(std::string_view typeName,
                                                              bool includeInactive) const;
    const std::vector<std::shared_ptr<Component>>& Components() const { return components_; }

    // Throws std::invalid_argument naming the node when it is destroyed: nothing may be added
    // to a node that goes at the end of the frame.
    void RefuseIfDestroyed(const std::string& what) const;

    // Surviving scene loads; only meaningful on root nodes.
    bool GetDontDestroyOnLoad() const { return dontDestroyOnLoad_; }

protected:
    void MarkDestroyed() override;

private:
    Node* CloneInto(Node* parent, std::string name) const;
    void CollectComponents(const TypeInfo* type, bool includeInactive, bool firstOnly,
                           std::vector<Component*>& out) const;

    friend class Engine;
    friend class Object;

    Engine* engine_ = nullptr;
    Node* parent_ = nullptr;
    std::string tag_;
    bool activeSelf_ = true;
    bool dontDestroyOnLoad_ = false;
    std::vector<std::shared_ptr<Node>> children_;
    std::vector<std::shared_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
    return node_ ? node_->GetComponent<T>() : nullptr;
}

}  // namespace engine
