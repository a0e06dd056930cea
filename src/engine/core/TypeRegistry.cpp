/*
 * Looks up reflected types by name and reads, writes and calls their members through Value.
 * Lookups walk from the type itself up its base chain, so a derived member hides a base member of
 * the same name. Failed member lookups and unmatched arguments become std::invalid_argument
 * messages that name the type and member.
 */
#include "engine/core/TypeRegistry.h"

namespace engine {

bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

const PropertyInfo* TypeInfo::FindProperty(const std::string& member) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& p : t->properties)
            if (p.name == member) return &p;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(const std::string& member) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& m : t->methods)
            if (m.name == member) return &m;
    return nullptr;
}

Value TypeInfo::Invoke(const std::string& method, Object* self, std::span<const Value> args) const {
    const MethodInfo* m = FindMethod(method);
    if (!m) throw std::invalid_argument(name + " has no operation '" + method + "'");
    // The first overload that accepts the arguments wins, so declaration order matters. Overloads
    // of a hidden base method are not tried.
    for (const auto& o : m->overloads)
        if (o.accepts(args)) return o.call(self, args);
    std::string kinds;
    for (const auto& a : args) kinds += (kinds.empty() ? "" : ", ") + std::string(a.KindName());
    throw std::invalid_argument(name + "." + method + ": no overload takes (" + kinds + ")");
}

void TypeInfo::SetProperty(Object* self, const std::string& member, const Value& value) const {
    const PropertyInfo* p = FindProperty(member);
    if (!p) throw std::invalid_argument(name + " has no field or property '" + member + "'");
    if (!p->writable) throw std::invalid_argument(name + "." + member + " is read-only");
    try {
        p->set(self, value);
    } catch (const std::invalid_argument& e) {
        // Adds the type and member to a conversion error; other exception types pass through
        // unchanged.
        throw std::invalid_argument(name + "." + member + ": " + e.what());
    }
}

Value TypeInfo::GetProperty(Object* self, const std::string& member) const {
    const PropertyInfo* p = FindProperty(member);
    if (!p) throw std::invalid_argument(name + " has no field or property '" + member + "'");
    return p->get(self);
}

TypeRegistry& TypeRegistry::Instance() {
    static TypeRegistry registry;
    return registry;
}

TypeInfo& TypeRegistry::Declare(const std::string& name) {
    // Indexing creates a null slot for a new name, so a filled slot means a duplicate. The
    // TypeInfo lives on the heap, keeping its address stable as the map grows.
    auto& slot = types_[name];
    if (slot) throw std::logic_error("type '" + name + "' is declared twice");
    slot = std::make_unique<TypeInfo>();
    slot->name = name;
    return *slot;
}

const TypeInfo* TypeRegistry::Find(const std::string& name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second.get();
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
    std::vector<const TypeInfo*> out;
    for (const auto& [name, info] : types_) out.push_back(info.get());
    return out;
}

}  // namespace engine
