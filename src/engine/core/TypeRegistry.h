#pragma once

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "engine/core/Value.h"

namespace engine {

class Component;
class Node;

// A readable and possibly writable member: a field, a property or a static value.
struct PropertyInfo {
    std::string name;
    std::string typeName;
    bool isStatic = false;
    bool readable = true;
    bool writable = false;
    std::function<Value(Object* self)> get;
    std::function<void(Object* self, const Value&)> set;
};

// One callable signature of an operation.
struct OverloadInfo {
    std::vector<std::string> parameterTypes;
    std::string returnType;
    std::function<bool(std::span<const Value>)> accepts;
    std::function<Value(Object* self, std::span<const Value>)> call;
};

struct MethodInfo {
    std::string name;
    bool isStatic = false;
    std::vector<OverloadInfo> overloads;
};

// What the engine knows of one type: enough to build it from a template, set its fields by
// name, bind it for scripts and describe it for script authors.
class TypeInfo {
public:
    std::string name;
    const TypeInfo* base = nullptr;
    // Components: attaches a new instance to a node. Script-created types: a new instance.
    std::function<Component*(Node&)> addTo;
    std::function<std::shared_ptr<Object>()> create;
    bool isStatic = false;  // a static class: no instances
    std::vector<PropertyInfo> properties;
    std::vector<MethodInfo> methods;

    bool IsA(const TypeInfo& other) const;
    // Looks through the bases too.
    const PropertyInfo* FindProperty(const std::string& member) const;
    const MethodInfo* FindMethod(const std::string& member) const;
    // Picks the first overload whose count and argument types fit; throws
    // std::invalid_argument naming the type, the operation and the arguments.
    Value Invoke(const std::string& method, Object* self, std::span<const Value> args) const;
    // Throws std::invalid_argument naming the type and member when missing or read-only.
    void SetProperty(Object* self, const std::string& member, const Value& value) const;
    Value GetProperty(Object* self, const std::string& member) const;
};

class TypeRegistry {
public:
    static TypeRegistry& Instance();
    TypeInfo& Declare(const std::string& name);
    const TypeInfo* Find(const std::string& name) const;
    std::vector<const TypeInfo*> All() const;

private:
    std::map<std::string, std::unique_ptr<TypeInfo>> types_;
};

namespace detail {

inline PropertyInfo MakeProperty(const std::string& name, const char* typeName, bool isStatic) {
    PropertyInfo p;
    p.name = name;
    p.typeName = typeName;
    p.isStatic = isStatic;
    return p;
}

template <class R, class... A, size_t... I>
Value CallWith(const std::function<R(A...)>& fn, std::span<const Value> args,
               std::index_sequence<I...>) {
    if constexpr (std::is_void_v<R>) {
        fn(ValueTraits<Bare<A>>::From(args[I])...);
        return {};
    } else {
        return ValueTraits<Bare<R>>::To(fn(ValueTraits<Bare<A>>::From(args[I])...));
    }
}

template <class... A, size_t... I>
bool AcceptsAll(std::span<const Value> args, std::index_sequence<I...>) {
    return args.size() == sizeof...(A) && (ValueTraits<Bare<A>>::Accepts(args[I]) && ...);
}

// The signature half of an overload: what it takes and returns; the caller supplies `call`.
template <class R, class... A>
OverloadInfo DescribeOverload() {
    OverloadInfo o;
    o.parameterTypes = {ValueTraits<Bare<A>>::kName...};
    if constexpr (std::is_void_v<R>)
        o.returnType = "nil";
    else
        o.returnType = ValueTraits<Bare<R>>::kName;
    o.accepts = [](std::span<const Value> args) {
        return AcceptsAll<A...>(args, std::index_sequence_for<A...>{});
    };
    return o;
}

template <class T>
T* SelfAs(Object* self, const std::string& type) {
    T* t = dynamic_cast<T*>(self);
    if (!t) throw std::invalid_argument("expected an instance of " + type);
    return t;
}

}  // namespace detail

// The one declaration of a type's members. Used beside the class:
//   GH_TYPE(Node, "Node") { t.Base<Object>().Property("name", &Node::GetName, &Node::SetName); }
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class B>
    TypeBuilder& Base() {
        info_.base = &B::StaticType();
        return *this;
    }
    TypeBuilder& Static() {
        info_.isStatic = true;
        return *this;
    }
    TypeBuilder& Component() {
        // Generic so that Node need only be complete where the declaration is instantiated.
        info_.addTo = [](auto& node) -> engine::Component* {
            return node.template AddComponent<T>();
        };
        return *this;
    }
    TypeBuilder& Creatable() {
        info_.create = [] { return std::make_shared<T>(); };
        return *this;
    }

    // A data member, read-write unless const.
    template <class F, class C>
    requires std::is_base_of_v<C, T> TypeBuilder& Field(const std::string& name, F C::*member) {
        PropertyInfo p = detail::MakeProperty(name, ValueTraits<Bare<F>>::kName, false);
        p.get = [member, n = info_.name](Object* self) {
            return ValueTraits<Bare<F>>::To(detail::SelfAs<T>(self, n)->*member);
        };
        if constexpr (!std::is_const_v<F>) {
            p.writable = true;
            p.set = [member, n = info_.name](Object* self, const Value& v) {
                detail::SelfAs<T>(self, n)->*member = ValueTraits<Bare<F>>::From(v);
            };
        }
        info_.properties.push_back(std::move(p));
        return *this;
    }

    template <class G, class C>
    requires std::is_base_of_v<C, T> TypeBuilder& Property(const std::string& name,
                                                           G (C::*getter)() const) {
        PropertyInfo p = detail::MakeProperty(name, ValueTraits<Bare<G>>::kName, false);
        p.get = [getter, n = info_.name](Object* self) {
            return ValueTraits<Bare<G>>::To((detail::SelfAs<T>(self, n)->*getter)());
        };
        info_.properties.push_back(std::move(p));
        return *this;
    }
    template <class G, class S, class C, class D>
    requires std::is_base_of_v<C, T> && std::is_base_of_v<D, T> TypeBuilder& Property(
        const std::string& name, G (C::*getter)() const, void (D::*setter)(S)) {
        Property(name, getter);
        PropertyInfo& p = info_.properties.back();
        p.writable = true;
        p.set = [setter, n = info_.name](Object* self, const Value& v) {
            (detail::SelfAs<T>(self, n)->*setter)(ValueTraits<Bare<S>>::From(v));
        };
        return *this;
    }

    // A static variable; read-write unless const.
    template <class F>
    TypeBuilder& StaticField(const std::string& name, F* variable) {
        PropertyInfo p = detail::MakeProperty(name, ValueTraits<Bare<F>>::kName, true);
        p.get = [variable](Object*) { return ValueTraits<Bare<F>>::To(*variable); };
        if constexpr (!std::is_const_v<F>) {
            p.writable = true;
            p.set = [variable](Object*, const Value& v) {
                *variable = ValueTraits<Bare<F>>::From(v);
            };
        }
        info_.properties.push_back(std::move(p));
        return *this;
    }
    template <class G>
    TypeBuilder& StaticProperty(const std::string& name, G (*getter)()) {
        PropertyInfo p = detail::MakeProperty(name, ValueTraits<Bare<G>>::kName, true);
        p.get = [getter](Object*) { return ValueTraits<Bare<G>>::To(getter()); };
        info_.properties.push_back(std::move(p));
        return *this;
    }
    template <class G, class S>
    TypeBuilder& StaticProperty(const std::string& name, G (*getter)(), void (*setter)(S)) {
        StaticProperty(name, getter);
        PropertyInfo& p = info_.properties.back();
        p.writable = true;
        p.set = [setter](Object*, const Value& v) { setter(ValueTraits<Bare<S>>::From(v)); };
        return *this;
    }

    // Declaring the same name again adds an overload.
    template <class R, class C, class... A>
    requires std::is_base_of_v<C, T> TypeBuilder& Method(const std::string& name,
                                                         R (C::*fn)(A...)) {
        return AddMethod(name, false, [fn, n = info_.name](Object* self) {
            C* t = detail::SelfAs<T>(self, n);
            return std::function<R(A...)>(
                [t, fn](A... a) { return (t->*fn)(std::forward<A>(a)...); });
        });
    }
    template <class R, class C, class... A>
    requires std::is_base_of_v<C, T> TypeBuilder& Method(const std::string& name,
                                                         R (C::*fn)(A...) const) {
        return AddMethod(name, false, [fn, n = info_.name](Object* self) {
            const C* t = detail::SelfAs<T>(self, n);
            return std::function<R(A...)>(
                [t, fn](A... a) { return (t->*fn)(std::forward<A>(a)...); });
        });
    }
    template <class R, class... A>
    TypeBuilder& StaticMethod(const std::string& name, R (*fn)(A...)) {
        return AddMethod(name, true, [fn](Object*) { return std::function<R(A...)>(fn); });
    }
    // A static operation given as a callable with an explicit signature.
    template <class Sig, class F>
    TypeBuilder& StaticFunction(const std::string& name, F fn) {
        return AddMethod(name, true, [fn](Object*) { return std::function<Sig>(fn); });
    }

private:
    template <class Bind>
    TypeBuilder& AddMethod(const std::string& name, bool isStatic, Bind bind) {
        using Fn = decltype(bind(nullptr));
        OverloadInfo o = MakeFromFunction(static_cast<Fn*>(nullptr));
        o.call = [bind](Object* self, std::span<const Value> args) {
            Fn fn = bind(self);
            return detail::CallWith(fn, args, Indices(static_cast<Fn*>(nullptr)));
        };
        MethodInfo* m = nullptr;
        for (auto& existing : info_.methods)
            if (existing.name == name && existing.isStatic == isStatic) m = &existing;
        if (!m) {
            info_.methods.push_back(MethodInfo{name, isStatic, {}});
            m = &info_.methods.back();
        }
        m->overloads.push_back(std::move(o));
        return *this;
    }
    template <class R, class... A>
    static OverloadInfo MakeFromFunction(std::function<R(A...)>*) {
        return detail::DescribeOverload<R, A...>();
    }
    template <class R, class... A>
    static auto Indices(std::function<R(A...)>*) {
        return std::index_sequence_for<A...>{};
    }

    TypeInfo& info_;
};

}  // namespace engine

// Declares the members of a type once, beside the class. The class gives `StaticType()` and
// overrides GetType() with GH_TYPE_BODY.
#define GH_TYPE_BODY(Class)                              \
public:                                                  \
    static const ::engine::TypeInfo& StaticType();       \
    const ::engine::TypeInfo& GetType() const override { \
        return StaticType();                             \
    }

#define GH_TYPE_CAT2(a, b) a##b
#define GH_TYPE_CAT(a, b) GH_TYPE_CAT2(a, b)

// Defines Class::StaticType() and registers the declaration at start-up.
#define GH_TYPE(Class, Name)                                                             \
    static void GH_TYPE_CAT(DeclareType_, Class)(::engine::TypeBuilder<Class> & t);      \
    const ::engine::TypeInfo& Class::StaticType() {                                      \
        static ::engine::TypeInfo& info = []() -> ::engine::TypeInfo& {                  \
            ::engine::TypeInfo& i = ::engine::TypeRegistry::Instance().Declare(Name);    \
            ::engine::TypeBuilder<Class> b(i);                                           \
            GH_TYPE_CAT(DeclareType_, Class)(b);                                         \
            return i;                                                                    \
        }();                                                                             \
        return info;                                                                     \
    }                                                                                    \
    [[maybe_unused]] static const ::engine::TypeInfo& GH_TYPE_CAT(kRegistered_, Class) = \
        Class::StaticType();                                                             \
    static void GH_TYPE_CAT(DeclareType_, Class)([[maybe_unused]] ::engine::TypeBuilder<Class> & t)

// For static classes, which have no instances and no GetType override.
#define GH_STATIC_TYPE_BODY(Class) \
public:                            \
    static const ::engine::TypeInfo& StaticType();
