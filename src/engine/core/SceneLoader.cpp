#include "engine/core/SceneLoader.h"

#include <map>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/Engine.h"

namespace engine {
namespace {

using json = nlohmann::json;

[[noreturn]] void Fail(const std::string& source, const std::string& where,
                       const std::string& what) {
    throw std::runtime_error(source + ": " + where + ": " + what);
}

Value ToValue(const json& j, const std::string& source, const std::string& where) {
    switch (j.type()) {
        case json::value_t::null:
            return {};
        case json::value_t::boolean:
            return Value(j.get<bool>());
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
            return Value(j.get<int64_t>());
        case json::value_t::number_float:
            return Value(j.get<double>());
        case json::value_t::string:
            return Value(j.get<std::string>());
        case json::value_t::array: {
            ValueList list;
            for (const auto& e : j) list.push_back(ToValue(e, source, where));
            return Value(std::move(list));
        }
        default:
            Fail(source, where, "objects are not field values");
    }
}

Vector3 ToVector3(const json& j, const std::string& source, const std::string& where) {
    if (!j.is_array() || j.size() > 3) Fail(source, where, "expected a list of up to 3 numbers");
    float v[3] = {0, 0, 0};
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) Fail(source, where, "expected a number");
        v[i] = j[i].get<float>();
    }
    return {v[0], v[1], v[2]};
}

void SetFields(Component& component, const json& fields, const std::string& source,
               const std::string& where) {
    if (fields.is_null()) return;
    if (!fields.is_object()) Fail(source, where, "\"fields\" must be an object");
    const TypeInfo& type = component.GetType();
    for (const auto& [key, value] : fields.items()) {
        try {
            type.SetProperty(&component, key, ToValue(value, source, where + "." + key));
        } catch (const std::invalid_argument& e) {
            Fail(source, where, e.what());
        }
    }
}

Component* AddByName(Node& node, const std::string& typeName, const std::string& source,
                     const std::string& where) {
    const TypeInfo* type = TypeRegistry::Instance().Find(typeName);
    if (!type) Fail(source, where, "unknown component type '" + typeName + "'");
    if (!type->addTo) Fail(source, where, "'" + typeName + "' is not a component type");
    return type->addTo(node);
}

void Fill(Node* node, const json& d, Engine& engine, const std::string& source);

Node* Build(const json& d, Node* parent, Engine& engine, const std::string& source) {
    if (!d.is_object())
        Fail(source, parent ? parent->GetPath() : "root", "a node must be an object");
    std::string name = d.value("name", std::string("Node"));
    Node* node = Node::Create(name, parent, &engine);
    try {
        Fill(node, d, engine, source);
    } catch (...) {
        Object::DestroyImmediate(node);
        throw;
    }
    return node;
}

void Fill(Node* node, const json& d, Engine& engine, const std::string& source) {
    std::string where = node->GetPath();
    if (d.contains("tag")) node->SetTag(d["tag"].get<std::string>());
    if (d.contains("layer")) node->layer = d["layer"].get<int>();
    if (d.contains("position"))
        node->localPosition = ToVector3(d["position"], source, where + ".position");
    if (d.contains("rotation"))
        node->localEulerAngles = ToVector3(d["rotation"], source, where + ".rotation");
    if (d.contains("scale")) node->localScale = ToVector3(d["scale"], source, where + ".scale");
    if (d.contains("rect")) {
        Component* rect = AddByName(*node, "RectTransform", source, where + ".rect");
        SetFields(*rect, d["rect"], source, where + ".rect");
    }
    if (d.contains("components")) {
        const json& list = d["components"];
        if (!list.is_array()) Fail(source, where, "\"components\" must be a list");
        for (const auto& c : list) {
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                Fail(source, where, "a component needs a \"type\" name");
            std::string typeName = c["type"].get<std::string>();
            Component* component = AddByName(*node, typeName, source, where);
            SetFields(*component, c.value("fields", json()), source, where + "/" + typeName);
        }
    }
    if (d.contains("children")) {
        if (!d["children"].is_array()) Fail(source, where, "\"children\" must be a list");
        for (const auto& child : d["children"]) Build(child, node, engine, source);
    }
    // Activation last, so an inactive subtree never wakes.
    if (d.contains("active")) node->SetActive(d["active"].get<bool>());
}

// Wakes what was built even when building failed half-way, so no component is left asleep.
struct BuildScope {
    Engine& engine;
    explicit BuildScope(Engine& e) : engine(e) { engine.BeginBuild(); }
    ~BuildScope() { engine.EndBuild(); }
};

json ParseJson(const std::string& text, const std::string& source) {
    try {
        return json::parse(text);
    } catch (const json::parse_error& e) {
        throw std::runtime_error(source + ": " + e.what());
    }
}

}  // namespace

void SceneLoader::BuildScene(const std::string& text, Engine& engine, const std::string& source) {
    json scene = ParseJson(text, source);
    if (!scene.is_object() || !scene.contains("roots") || !scene["roots"].is_array())
        throw std::runtime_error(source + ": a scene needs a \"roots\" list");
    BuildScope scope(engine);
    try {
        for (const auto& root : scene["roots"]) Build(root, nullptr, engine, source);
    } catch (const json::exception& e) {
        throw std::runtime_error(source + ": " + e.what());
    }
}

Node* SceneLoader::BuildNode(const nlohmann::json& description, Node* parent, Engine& engine,
                             const std::string& source) {
    BuildScope scope(engine);
    try {
        return Build(description, parent, engine, source);
    } catch (const json::exception& e) {
        throw std::runtime_error(source + ": " + e.what());
    }
}

GH_TYPE(Template, "Template") {
    t.Namespace("engine");
    t.Base<Object>();
}

std::shared_ptr<Template> Template::Parse(const std::string& text, const std::string& source) {
    auto t = std::make_shared<Template>();
    t->description_ = std::make_shared<json>(ParseJson(text, source));
    if (!t->description_->is_object())
        throw std::runtime_error(source + ": a template must be a node object");
    t->source_ = source;
    t->name_ = t->description_->value("name", std::string("Node"));
    return t;
}

namespace {

// The copy of a subtree: nodes and components first, members once everything exists, so a
// member may point anywhere inside the copy.
class TreeCopy {
public:
    Node* Copy(const Node& source, Node* parent, Engine& engine) {
        Node* node = Node::Create(source.GetName(), parent, &engine);
        counterpart_[&source] = node;
        node->SetTag(source.GetTag());
        node->localPosition = source.localPosition;
        node->localEulerAngles = source.localEulerAngles;
        node->localScale = source.localScale;
        if (parent) node->SetActive(source.GetActiveSelf());
        for (const auto& c : source.Components()) {
            if (c->IsDestroyed() || !c->GetType().addTo) continue;
            Component* copy = c->GetType().addTo(*node);
            counterpart_[c.get()] = copy;
            components_.push_back({c.get(), copy});
        }
        for (const auto& child : source.Children()) Copy(*child, node, engine);
        return node;
    }
    void CopyMembers() {
        for (auto [from, to] : components_) {
            std::vector<const TypeInfo*> chain;
            for (const TypeInfo* t = &from->GetType(); t; t = t->base) chain.insert(chain.begin(), t);
            for (const TypeInfo* t : chain)
                for (const PropertyInfo& p : t->properties) {
                    if (p.isStatic || !p.readable || !p.writable || !p.get || !p.set) continue;
                    // A member the copy cannot take (a value only its original could hold)
                    // keeps the copy's default.
                    try {
                        p.set(to, Remap(p.get(from)));
                    } catch (const std::exception&) {
                    }
                }
        }
    }

private:
    Value Remap(const Value& v) const {
        if (v.IsList()) {
            ValueList out;
            for (const Value& e : v.AsList()) out.push_back(Remap(e));
            return Value(std::move(out));
        }
        if (v.IsObject())
            if (auto it = counterpart_.find(v.AsObject()); it != counterpart_.end())
                return Value(it->second);
        return v;
    }

    std::map<const Object*, Object*> counterpart_;
    std::vector<std::pair<Component*, Component*>> components_;
};

}  // namespace

std::shared_ptr<Template> Template::FromNode(Node* prototype) {
    if (!prototype) return nullptr;
    auto t = std::make_shared<Template>();
    t->prototype_ = prototype;
    t->source_ = prototype->GetPath();
    t->name_ = prototype->GetName();
    return t;
}

Node* Template::Instantiate(Node* parent, Engine* engine) const {
    Engine& e = parent ? parent->GetEngine() : *(engine ? engine : Engine::Current());
    Node* node = nullptr;
    if (description_) {
        node = SceneLoader::BuildNode(*description_, parent, e, source_);
    } else {
        Node* prototype = prototype_.Get();
        if (!prototype) throw std::runtime_error(source_ + ": the template's node is gone");
        BuildScope scope(e);
        TreeCopy copy;
        node = copy.Copy(*prototype, parent, e);
        copy.CopyMembers();
    }
    node->SetName(name_ + "(Clone)");
    return node;
}

}  // namespace engine
