#include "engine/core/Node.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Engine.h"

namespace engine {

namespace {
Node* NewNode(std::string name) {
    return Node::Create(std::move(name));
}
Node* NewUnnamed() {
    return Node::Create("New Node");
}
}  // namespace

GH_TYPE(Node, "Node") {
    t.Namespace("engine");
    t.Base<Object>();
    // A new root node of the running scene.
    t.StaticMethod("New", &NewNode);
    t.Params({"name"});
    t.StaticMethod("New", &NewUnnamed);
    t.Property("tag", &Node::GetTag, &Node::SetTag);
    t.Field("layer", &Node::layer);
    t.Property("activeSelf", &Node::GetActiveSelf);
    t.Property("activeInHierarchy", &Node::IsActiveInHierarchy);
    t.Method("SetActive", &Node::SetActive);
    t.Params({"value"});
    t.Property("parent", &Node::GetParent);
    t.Method("SetParent", static_cast<void (Node::*)(Node*)>(&Node::SetParent));
    t.Params({"parent"});
    t.Method("SetParent", static_cast<void (Node::*)(Node*, bool)>(&Node::SetParent));
    t.Params({"parent", "worldPositionStays"});
    t.Property("childCount", &Node::GetChildCount);
    t.Method("GetChild", &Node::GetChild);
    t.Params({"index"});
    t.Method("GetSiblingIndex", &Node::GetSiblingIndex);
    t.Method("SetSiblingIndex", &Node::SetSiblingIndex);
    t.Params({"index"});
    t.Method("SetAsLastSibling", &Node::SetAsLastSibling);
    t.Method("SetAsFirstSibling", &Node::SetAsFirstSibling);
    t.Method("Find", static_cast<Node* (Node::*)(std::string) const>(&Node::FindByName));
    t.Params({"path"});
    t.Field("localPosition", &Node::localPosition);
    t.Field("localEulerAngles", &Node::localEulerAngles);
    t.Field("localScale", &Node::localScale);
    t.Property("localRotation", &Node::GetLocalRotation, &Node::SetLocalRotation);
    t.Property("position", &Node::GetPosition, &Node::SetPosition);
    t.Property("rotation", &Node::GetRotation, &Node::SetRotation);
    t.Property("lossyScale", &Node::GetLossyScale);
    t.Method("TransformPoint", &Node::TransformPoint);
    t.Params({"position"});
    t.Method("InverseTransformPoint", &Node::InverseTransformPoint);
    t.Params({"position"});
    t.Method("AddComponent", &Node::AddComponentByTypeName);
    t.Params({"typeName"});
    t.Method("GetComponent", &Node::GetComponentByTypeName);
    t.Params({"typeName"});
    t.Method("GetComponents", &Node::GetComponentsByTypeName);
    t.Params({"typeName"});
    t.Method("GetComponentInParent", &Node::GetComponentInParentByTypeName);
    t.Params({"typeName"});
    t.Method("GetComponentInChildren", &Node::GetComponentInChildrenByTypeName);
    t.Params({"typeName", "includeInactive"});
    t.Method("GetComponentsInChildren", &Node::GetComponentsInChildrenByTypeName);
    t.Params({"typeName", "includeInactive"});
}

Node* Node::Create(std::string name, Node* parent, Engine* engine) {
    Engine* owner = parent ? parent->engine_ : (engine ? engine : Engine::Current());
    if (!owner) throw std::logic_error("Node::Create(\"" + name + "\") without an engine");
    if (parent) parent->RefuseIfDestroyed("add '" + name + "' under");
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

void Node::RefuseIfDestroyed(const std::string& what) const {
    if (IsDestroyed())
        throw std::invalid_argument("cannot " + what + " '" + GetPath() + "': it is destroyed");
}

void Node::SetParent(Node* parent) {
    if (parent == parent_) return;
    if (parent) parent->RefuseIfDestroyed("move '" + name_ + "' under");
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

void Node::SetParent(Node* parent, bool worldPositionStays) {
    if (!worldPositionStays) {
        SetParent(parent);
        return;
    }
    Vector3 position = GetPosition(), scale = GetLossyScale();
    Quaternion rotation = GetRotation();
    SetParent(parent);
    SetPosition(position);
    SetRotation(rotation);
    Vector3 parentScale = parent_ ? parent_->GetLossyScale() : Vector3{1, 1, 1};
    auto divide = [](float a, float b) { return b != 0 ? a / b : a; };
    localScale = {divide(scale.x, parentScale.x), divide(scale.y, parentScale.y),
                  divide(scale.z, parentScale.z)};
}

Vector3 Node::TransformPoint(const Vector3& local) const {
    Vector3 scaled{local.x * localScale.x, local.y * localScale.y, local.z * localScale.z};
    Vector3 inParent = GetLocalRotation() * scaled + localPosition;
    return parent_ ? parent_->TransformPoint(inParent) : inParent;
}

Vector3 Node::InverseTransformPoint(const Vector3& world) const {
    Vector3 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
    Vector3 turned = Inverse(GetLocalRotation()) * (inParent - localPosition);
    auto divide = [](float a, float b) { return b != 0 ? a / b : 0; };
    return {divide(turned.x, localScale.x), divide(turned.y, localScale.y),
            divide(turned.z, localScale.z)};
}

void Node::SetPosition(Vector3 world) {
    localPosition = parent_ ? parent_->InverseTransformPoint(world) : world;
}

Quaternion Node::GetRotation() const {
    return parent_ ? parent_->GetRotation() * GetLocalRotation() : GetLocalRotation();
}

void Node::SetRotation(Quaternion world) {
    SetLocalRotation(parent_ ? Inverse(parent_->GetRotation()) * world : world);
}

Vector3 Node::GetLossyScale() const {
    Vector3 s = localScale;
    for (const Node* p = parent_; p; p = p->parent_)
        s = {s.x * p->localScale.x, s.y * p->localScale.y, s.z * p->localScale.z};
    return s;
}

Node* Node::Clone(Node* parent) const {
    engine_->BeginBuild();
    Node* copy = nullptr;
    try {
        copy = CloneInto(parent, name_ + "(Clone)");
    } catch (...) {
        engine_->EndBuild();
        throw;
    }
    engine_->EndBuild();
    return copy;
}

Node* Node::CloneInto(Node* parent, std::string name) const {
    Node* copy = Create(std::move(name), parent, engine_);
    copy->tag_ = tag_;
    copy->layer = layer;
    copy->activeSelf_ = activeSelf_;
    copy->localPosition = localPosition;
    copy->localEulerAngles = localEulerAngles;
    copy->localScale = localScale;
    for (const auto& c : components_) {
        const TypeInfo& type = c->GetType();
        if (c->IsRemoved() || !type.addTo) continue;
        Component* made = type.addTo(*copy);
        for (const TypeInfo* t = &type; t; t = t->base)
            for (const PropertyInfo& p : t->properties) {
                if (p.isStatic || !p.writable || !p.get) continue;
                // A value the copy refuses (one that only makes sense once) is left as the
                // copy made it.
                try {
                    p.set(made, p.get(c.get()));
                } catch (const std::exception&) {
                }
            }
    }
    for (const auto& child : children_)
        if (!child->IsRemoved()) child->CloneInto(copy, child->name_);
    return copy;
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
                if (!child->IsRemoved() && child->name_ == segment) {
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
    RefuseIfDestroyed("add a component to");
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

std::vector<Component*> Node::GetComponentsByTypeName(std::string_view typeName) const {
    std::vector<Component*> out;
    if (const TypeInfo* type = TypeRegistry::Instance().Find(std::string(typeName)))
        for (const auto& c : components_)
            if (!c->IsDestroyed() && c->GetType().IsA(*type)) out.push_back(c.get());
    return out;
}

Component* Node::GetComponentInParentByTypeName(std::string_view typeName) const {
    for (const Node* n = this; n; n = n->parent_)
        if (Component* c = n->GetComponentByTypeName(typeName)) return c;
    return nullptr;
}

void Node::CollectComponents(const TypeInfo* type, bool includeInactive, bool firstOnly,
                             std::vector<Component*>& out) const {
    if (!includeInactive && !IsActiveInHierarchy()) return;
    for (const auto& c : components_)
        if (!c->IsDestroyed() && c->GetType().IsA(*type)) {
            out.push_back(c.get());
            if (firstOnly) return;
        }
    for (const auto& child : children_) {
        child->CollectComponents(type, includeInactive, firstOnly, out);
        if (firstOnly && !out.empty()) return;
    }
}

Component* Node::GetComponentInChildrenByTypeName(std::string_view typeName,
                                                  bool includeInactive) const {
    std::vector<Component*> out;
    if (const TypeInfo* type = TypeRegistry::Instance().Find(std::string(typeName)))
        CollectComponents(type, includeInactive, true, out);
    return out.empty() ? nullptr : out.front();
}

std::vector<Component*> Node::GetComponentsInChildrenByTypeName(std::string_view typeName,
                                                                bool includeInactive) const {
    std::vector<Component*> out;
    if (const TypeInfo* type = TypeRegistry::Instance().Find(std::string(typeName)))
        CollectComponents(type, includeInactive, false, out);
    return out;
}

void Node::MarkDestroyed() {
    Object::MarkDestroyed();
    for (auto& c : components_) c->MarkDestroyed();
    for (auto& child : children_) child->MarkDestroyed();
}

}  // namespace engine
