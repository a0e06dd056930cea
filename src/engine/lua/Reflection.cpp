#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/TypeRegistry.h"

namespace engine::lua {
namespace {

// What scripts may learn of a bound type from the registry: its members by name.
class Reflection {
    GH_STATIC_TYPE_BODY(Reflection)
};

const TypeInfo& Checked(const TypeInfo* type) {
    if (!type) throw std::invalid_argument("expected a class");
    return *type;
}

// Every member name of the class and its bases, each once, the class's own first.
std::vector<std::string> Members(const TypeInfo* type) {
    std::vector<std::string> names;
    auto add = [&](const std::string& n) {
        for (const std::string& have : names)
            if (have == n) return;
        names.push_back(n);
    };
    for (const TypeInfo* t = &Checked(type); t; t = t->base) {
        for (const PropertyInfo& p : t->properties) add(p.name);
        for (const MethodInfo& m : t->methods) add(m.name);
    }
    return names;
}

// "property Vector3 rw", "property string r static", "method 2" (its overload count), or
// nothing for a name the class does not have.
std::optional<std::string> Describe(const TypeInfo* type, const std::string& member) {
    const TypeInfo& t = Checked(type);
    if (const PropertyInfo* p = t.FindProperty(member))
        return "property " + (p->typeName ? p->typeName() : std::string("any")) +
               (p->writable ? " rw" : " r") + (p->isStatic ? " static" : "");
    if (const MethodInfo* m = t.FindMethod(member))
        return "method " + std::to_string(m->overloads.size()) + (m->isStatic ? " static" : "");
    return std::nullopt;
}

}  // namespace

GH_TYPE(Reflection, "Reflection") {
    t.Namespace("engine").Static();
    t.StaticMethod("Members", &Members);
    t.Params({"class"});
    t.StaticMethod("Describe", &Describe);
    t.Params({"class", "member"});
}

}  // namespace engine::lua
