#include "engine/core/Node.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Engine.h"

namespace engine {

GH_TYPE(Node, "Node") {
    t.Namespace("engine");
    t.Base<Object>();
    t.Property("tag", &Node::GetTag, &Node::SetTag);
    t.Property("activeSelf", &Node::GetActiveSelf);
    t.Property("activeInHierarchy", &Node::IsActiveInHierarchy);
    t.Method("SetActive", &Node::SetActive);
    t.Property("parent", &Node::GetParent);
    t.Method("SetParent", &Node::SetParent);
    t.Property("childCount", &Node::GetChildCount);
    t.Method("GetChild", &Node::GetChild);
    t.Method("GetSiblingIndex", &Node::GetSiblingIndex);
    t.Method("SetSiblingIndex", &Node::SetSiblingIndex);
    t.Method("SetAsLastSibling", &Node::SetAsLastSibling);
    t.Method("Find", static_cast<Node* (Node::*)(std::string) const>(&Node::FindByName));
    t.Method("GetComponent", &Node::GetComponentByTypeName);
    t.Field("localPosition", &Node::localPosition);
    t.Field("localEulerAngles", &Node::localEulerAngles);
    t.Field("localScale", &Node::localScale);
    t.Method("AddComponent", &Node::AddComponentByTypeName);
    t.Method("GetComponent", &Node::GetComponentByTypeName);
}

Node* Node::Create(std::string name, Node* parent, Engine* engine) {
    Engine* owner = parent ? parent->engine_ : (engine ? engine : Engine::Current());
    if (!owner) throw std::logic_error("Node::Create(\"" + name + "\") without an engine");
    auto node = std::make_shared<Node>();
    node->engine_ = owner;
    node->name_ = std::move(name);
    Node* raw = node.get();
    if (parent) {
        node->parent_ = parent;
        parent->children_.push_back(std::move(node));
    } else {
        owner->AddRoot(std::move(node));
    }
    return raw;
}

bool Node::IsActiveInHierarchy() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->activeSelf_) return false;
    return !IsDestroyed();
}

void Node::SetActive(bool active) {
    if (activeSelf_ == active) return;
    bool before = IsActiveInHierarchy();
    activeSelf_ = active;
    bool after = IsActiveInHierarchy();
    if (before != after) engine_->PropagateActivation(this, after);
}

Node* Node::GetRoot() {
    Node* n = this;
    while (n->parent_) n = n->parent_;
    return n;
}

void Node::SetParent(Node* parent) {
    if (parent == parent_) return;
    for (Node* p = parent; p; p = p->parent_)
        if (p == this)
            throw std::invalid_argument("cannot parent '" + GetPath() + "' below itself");
    bool before = IsActiveInHierarchy();
    std::shared_ptr<Node> self;
    if (parent_) {
        auto& siblings = parent_->children_;
        auto it = std::find_if(siblings.begin(), siblings.end(),
                               [this](const auto& c) { return c.get() == this; });
        self = *it;
        siblings.erase(it);
    } else {
        self = engine_->DetachRoot(this);
    }
    parent_ = parent;
    if (parent)
        parent->children_.push_back(std::move(self));
    else
        engine_->AddRoot(std::move(self));
    bool after = IsActiveInHierarchy();
    if (before != after) engine_->PropagateActivation(this, after);
}

Node* Node::GetChild(int index) const {
    if (index < 0 || index >= GetChildCount())
        throw std::out_of_range("child index " + std::to_string(index) + " out of range for '" +
                                GetPath() + "' with " + std::to_string(GetChildCount()) +
                                " children");
    return children_[index].get();
}

int Node::GetSiblingIndex() const {
    const auto& siblings = parent_ ? parent_->children_ : engine_->Roots();
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this) return static_cast<int>(i);
    return -1;
}

void Node::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    int from = GetSiblingIndex();
    auto self = siblings[from];
    siblings.erase(siblings.begin() + from);
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, std::move(self));
}

void Node::SetAsLastSibling() {
    SetSiblingIndex(parent_ ? parent_->GetChildCount() : 0);
}

Node* Node::Find(std::string_view path) const {
    const Node* current = this;
    size_t start = 0;
    while (current && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string_view segment = path.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (!segment.empty()) {
            const Node* next = nullptr;
            for (const auto& child : current->children_)
                if (!child->IsDestroyed() && child->name_ == segment) {
                    next = child.get();
                    break;
                }
            current = next;
        }
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return const_cast<Node*>(current);
}

std::string Node::GetPath() const {
    return parent_ ? parent_->GetPath() + "/" + name_ : name_;
}

Component* Node::Attach(std::shared_ptr<Component> component) {
    Component* raw = component.get();
    raw->node_ = this;
    components_.push_back(std::move(component));
    engine_->Register(raw);
    return raw;
}

Component* Node::AddComponentByTypeName(std::string_view typeName) {
    const TypeInfo* type = TypeRegistry::Instance().Find(std::string(typeName));
    if (!type || !type->addTo)
        throw std::invalid_argument("there is no component type '" + std::string(typeName) + "'");
    return type->addTo(*this);
}

Component* Node::GetComponentByTypeName(std::string_view typeName) const {
    const TypeInfo* type = TypeRegistry::Instance().Find(std::string(typeName));
    if (!type) return nullptr;
    for (const auto& c : components_)
        if (!c->IsDestroyed() && c->GetType().IsA(*type)) return c.get();
    return nullptr;
}

void Node::MarkDestroyed() {
    Object::MarkDestroyed();
    for (auto& c : components_) c->MarkDestroyed();
    for (auto& child : children_) child->MarkDestroyed();
}

}  // namespace engine
