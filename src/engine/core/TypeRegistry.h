#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "engine/core/Value.h"

// The script runtime's state, known here only by name: the binding layer alone speaks to it.
struct lua_State;

namespace engine {

class Component;
class Node;

// Gives the script-facing name of a C++ type. Called lazily, when annotations are written or an
// error is composed, so that declarations may refer to types declared after them.
using TypeNameFn = std::string (*)();

struct PlainArg;
// Reads a static variable of a plain type (number, boolean, text) as a plain value.
using PlainRead = void (*)(const void* variable, PlainArg& out);

// A readable and possibly writable member: a field, a property or a static value.
struct PropertyInfo {
    std::string name;
    TypeNameFn typeName = nullptr;
    bool isStatic = false;
    bool readable = true;
    bool writable = false;
    std::function<Value(Object* self)> get;
    std::function<void(Object* self, const Value&)> set;
    // Set for static variables of plain types, which a script then reads with no value
    // built: the same as `get`, at a fraction of the cost.
    PlainRead plainRead = nullptr;
    const void* plainVariable = nullptr;
    // Members of the engine's value types also read and write their numbers directly, without
    // a Value: positions and colours are what scripts set and read every frame. The accessor
    // is kept bitwise in `structTarget`; a write may throw std::invalid_argument.
    ValueKind structKind = ValueKind::Vector3;
    void (*getStruct)(const PropertyInfo& p, Object* self, float* out) = nullptr;
    void (*setStruct)(const PropertyInfo& p, Object* self, const float* in) = nullptr;
    alignas(std::max_align_t) unsigned char structTarget[4 * sizeof(void*)] = {};
    // The accessors are a data member's plain read and write: no code of the type runs, so
    // they may be used where nothing may call back into scripts.
    bool structField = false;
};

// One callable signature of an operation.
// A script argument as the binding layer finds it, before any conversion. Operations whose
// parameters are all numbers, booleans and text can be called straight from these, which
// spares a script call the building of dynamic values.
// Only the field of its kind is read; filling one costs no more than that.
struct PlainArg {
    enum class Kind : uint8_t { Nil, Boolean, Number, Text, Other };
    Kind kind;
    bool boolean;
    double number;
    const char* text;
    size_t size;
};

struct OverloadInfo;

// What a plain call gives back: numbers and booleans as they are, anything else as a value.
struct PlainResult {
    enum class Kind : uint8_t { None, Boolean, Number, Other };
    Kind kind = Kind::None;
    bool boolean = false;
    double number = 0;
    // Made only for results of that kind: most plain calls give numbers and booleans, and
    // building and dropping an empty value costs them measurably.
    std::optional<Value> value;
};
using PlainThunk = void (*)(const OverloadInfo& overload, Object* self, const PlainArg* args,
                            PlainResult& out);
// A native function the script runtime calls.
using ScriptEntry = int (*)(lua_State*);

struct OverloadInfo {
    std::vector<TypeNameFn> parameterTypes;
    TypeNameFn returnType = nullptr;  // null for an operation without a result
    std::function<bool(std::span<const Value>)> accepts;
    std::function<Value(Object* self, std::span<const Value>)> call;
    // Set for signatures of plain parameters only; throws std::invalid_argument for an argument
    // of the wrong kind, before the operation runs. A plain function, not a std::function:
    // it calls the function or member pointer kept bitwise in `plainTarget`.
    PlainThunk plainCall = nullptr;
    alignas(std::max_align_t) unsigned char plainTarget[2 * sizeof(void*)] = {};
    // Set for static plain signatures: the operation's own native entry (see ScriptStack),
    // whose closure holds a ScriptCall as its first upvalue.
    ScriptEntry scriptEntry = nullptr;
    // The parameters' names for script authors, when the declaration gives them.
    std::vector<std::string> parameterNames;
};

// What a plain operation's own native entry needs of the script runtime, given by the binding
// layer before it binds any type. Per plain signature, the declaration below builds an entry
// that reads its arguments and pushes its result straight through these: a script call then
// runs no generic argument handling at all.
struct ScriptStack {
    // The runtime's type tags of the values an entry reads, and its first upvalue's index.
    static constexpr int kBoolean = 1;
    static constexpr int kNumber = 3;
    static constexpr int kText = 4;
    static constexpr int kFirstUpvalue = -10003;
    int (*top)(lua_State*) = nullptr;
    int (*type)(lua_State*, int index) = nullptr;
    double (*toNumber)(lua_State*, int index) = nullptr;
    int (*toBoolean)(lua_State*, int index) = nullptr;
    const char* (*toText)(lua_State*, int index, size_t* size) = nullptr;
    void* (*toUserdata)(lua_State*, int index) = nullptr;
    void (*pushNumber)(lua_State*, double) = nullptr;
    void (*pushBoolean)(lua_State*, int) = nullptr;
    void (*pushText)(lua_State*, const char*, size_t) = nullptr;
    void (*pushValue)(lua_State*, const Value&) = nullptr;
    // The binding layer's own paths for what an entry leaves to it: a call that does not fit
    // its signature (another count, another kind, the class as first argument), which it
    // takes or explains, and a failure of the operation, which it raises as the script's error.
    int (*general)(lua_State*) = nullptr;
    int (*failed)(lua_State*, const char* what) = nullptr;
};
inline ScriptStack scriptStack;

// The first upvalue of a plain entry's closure: the overload it calls. The binding layer may
// keep more after it.
struct ScriptCall {
    const OverloadInfo* overload;
};
struct MethodInfo {
    std::string name;
    bool isStatic = false;
    std::vector<OverloadInfo> overloads;
};

// One constructor signature of a script-created type; the new instance is owned by the caller.
struct ConstructorInfo {
    std::vector<TypeNameFn> parameterTypes;
    std::vector<std::string> parameterNames;
    std::function<bool(std::span<const Value>)> accepts;
    std::function<std::shared_ptr<Object>(std::span<const Value>)> make;
};

// What the engine knows of one type: enough to build it from a template, set its fields by
// name, bind it for scripts and describe it for script authors.
class TypeInfo {
public:
    std::string name;
    // Engine types live under a namespace for scripts ("engine.Node"); the host's own types
    // have none and sit in the global namespace.
    std::string nameSpace;
    const TypeInfo* base = nullptr;
    // Components: attaches a new instance to a node. Script-created types: a new instance.
    std::function<Component*(Node&)> addTo;
    std::function<std::shared_ptr<Object>()> create;
    bool isStatic = false;  // a static class: no instances
    // Known to templates and host code but given no class table of its own for scripts (its
    // instances still reach scripts with their members).
    bool hiddenFromScripts = false;
    // A static class whose scripts may still call New: they get a stand-in for the class.
    bool staticNew = false;
    std::vector<ConstructorInfo> constructors;
    std::vector<PropertyInfo> properties;
    std::vector<MethodInfo> methods;

    // The name scripts use: "engine.Node", or "AssetGameMgr".
    std::string FullName() const { return nameSpace.empty() ? name : nameSpace + "." + name; }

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

// The class a static property hands out when scripts ask a static class for its instance
// ("AppFacade.Instance"): a stand-in through which the static members are reached.
struct StaticInstance {
    const TypeInfo* type = nullptr;
};
template <>
struct ValueTraits<StaticInstance> {
    static constexpr const char* kName = "table";
    static Value To(const StaticInstance& v) { return Value::Opaque(v); }
    static StaticInstance From(const Value& v) {
        if (v.IsOpaque())
            if (const auto* s = std::any_cast<StaticInstance>(&v.AsOpaque())) return *s;
        throw std::invalid_argument(std::string("expected a class instance, got ") + v.KindName());
    }
    static bool Accepts(const Value& v) {
        return v.IsOpaque() && v.AsOpaque().type() == typeid(StaticInstance);
    }
};

// A type itself, handed to scripts as its class table.
template <>
struct ValueTraits<const TypeInfo*> {
    static constexpr const char* kName = "table";
    static Value To(const TypeInfo* v) { return v ? Value::Opaque(v) : Value(); }
    static const TypeInfo* From(const Value& v) {
        if (v.IsNil()) return nullptr;
        if (v.IsOpaque())
            if (const auto* t = std::any_cast<const TypeInfo*>(&v.AsOpaque())) return *t;
        throw std::invalid_argument(std::string("expected a class, got ") + v.KindName());
    }
    static bool Accepts(const Value& v) {
        return v.IsNil() || (v.IsOpaque() && v.AsOpaque().type() == typeid(const TypeInfo*));
    }
};

// An argument that did not convert, by its position among the parameters (0 is the first), so
// that the message can name the parameter.
class ArgumentError : public std::invalid_argument {
public:
    ArgumentError(size_t index, const std::string& what)
        : std::invalid_argument("argument " + std::to_string(index + 1) + ": " + what),
          index(index),
          reason(what) {}
    size_t index;
    std::string reason;
};

namespace detail {

inline PropertyInfo MakeProperty(const std::string& name, TypeNameFn typeName, bool isStatic) {
    PropertyInfo p;
    p.name = name;
    p.typeName = typeName;
    p.isStatic = isStatic;
    return p;
}

// Script-facing names: objects by their registered class, lists and optionals by their element.
template <class T, class = void>
struct TypeNameOf {
    static std::string Get() { return ValueTraits<T>::kName; }
};
template <class T>
struct TypeNameOf<T*, std::enable_if_t<std::is_base_of_v<Object, T>>> {
    static std::string Get() { return T::StaticType().FullName(); }
};
template <class T>
struct TypeNameOf<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Object, T>>> {
    static std::string Get() { return T::StaticType().FullName(); }
};
template <class T>
struct TypeNameOf<std::vector<T>> {
    static std::string Get() { return TypeNameOf<T>::Get() + "[]"; }
};
// Bytes travel as a string, not as a list.
template <>
struct TypeNameOf<std::vector<uint8_t>> {
    static std::string Get() { return ValueTraits<std::vector<uint8_t>>::kName; }
};
template <class T>
struct TypeNameOf<std::optional<T>> {
    static std::string Get() { return TypeNameOf<T>::Get() + "?"; }
};
template <class T>
constexpr TypeNameFn NameOf() {
    return &TypeNameOf<Bare<T>>::Get;
}

// An argument as the parameter wants it: text parameters taken by reference or view read the
// argument's own string instead of copying it, which matters on every script call.
template <class A>
decltype(auto) Arg(const Value& v) {
    if constexpr (std::is_same_v<A, const std::string&> || std::is_same_v<A, std::string_view>)
        return static_cast<A>(v.AsString());
    else
        return ValueTraits<Bare<A>>::From(v);
}

template <class A>
decltype(auto) ArgAt(std::span<const Value> args, size_t i) {
    try {
        return Arg<A>(args[i]);
    } catch (const ArgumentError&) {
        throw;
    } catch (const std::invalid_argument& e) {
        throw ArgumentError(i, e.what());
    }
}

template <class R, class... A, class F, size_t... I>
Value CallWith(F& fn, std::span<const Value> args, std::index_sequence<I...>) {
    if constexpr (std::is_void_v<R>) {
        fn(ArgAt<A>(args, I)...);
        return {};
    } else {
        return ValueTraits<Bare<R>>::To(fn(ArgAt<A>(args, I)...));
    }
}

template <class... A, size_t... I>
bool AcceptsAll(std::span<const Value> args, std::index_sequence<I...>) {
    return args.size() == sizeof...(A) && (ValueTraits<Bare<A>>::Accepts(args[I]) && ...);
}

template <class T, class C>
C* SelfAsFor(Object* self) {
    T* t = dynamic_cast<T*>(self);
    if (!t) throw std::invalid_argument("expected an instance of " + T::StaticType().FullName());
    return t;
}

template <class A>
constexpr bool kPlain = std::is_arithmetic_v<Bare<A>> || std::is_same_v<Bare<A>, std::string> ||
                        std::is_same_v<Bare<A>, std::string_view>;

// Kept out of line, so that the conversions below stay small enough to inline into a call.
[[noreturn, gnu::noinline, gnu::cold]] inline void WrongPlainKind(const char* what) {
    throw std::invalid_argument(what);
}

template <class A>
auto FromPlain(const PlainArg& a, size_t index) {
    using B = Bare<A>;
    using K = PlainArg::Kind;
    if constexpr (std::is_same_v<B, bool>) {
        if (a.kind != K::Boolean) WrongPlainKind("expected a boolean");
        return a.boolean;
    } else if constexpr (std::is_integral_v<B>) {
        if (a.kind != K::Number) WrongPlainKind("expected an integer");
        try {
            return CheckedInteger<B>(a.number);
        } catch (const std::invalid_argument& e) {
            throw ArgumentError(index, e.what());
        }
    } else if constexpr (std::is_arithmetic_v<B>) {
        if (a.kind != K::Number) WrongPlainKind("expected a number");
        return static_cast<B>(a.number);
    } else if constexpr (std::is_same_v<B, std::string_view>) {
        if (a.kind != K::Text) WrongPlainKind("expected a string");
        return std::string_view(a.text, a.size);
    } else {
        if (a.kind != K::Text) WrongPlainKind("expected a string");
        return std::string(a.text, a.size);
    }
}

template <class F>
constexpr bool kPlainVariable = std::is_arithmetic_v<F> || std::is_same_v<F, std::string>;

// The text of a string variable is read in place: it lives as long as the program.
template <class F>
void ReadPlainVariable(const void* variable, PlainArg& out) {
    const F& v = *static_cast<const F*>(variable);
    if constexpr (std::is_same_v<F, bool>) {
        out.kind = PlainArg::Kind::Boolean;
        out.boolean = v;
    } else if constexpr (std::is_integral_v<F>) {
        out.kind = PlainArg::Kind::Number;
        out.number = static_cast<double>(static_cast<int64_t>(v));  // as an integer value would
    } else if constexpr (std::is_arithmetic_v<F>) {
        out.kind = PlainArg::Kind::Number;
        out.number = static_cast<double>(v);
    } else {
        out.kind = PlainArg::Kind::Text;
        out.text = v.data();
        out.size = v.size();
    }
}

template <class R, class... A, class F, size_t... I>
void PlainInvoke(F&& fn, const PlainArg* args, PlainResult& out, std::index_sequence<I...>) {
    using K = PlainResult::Kind;
    if constexpr (std::is_void_v<R>) {
        fn(FromPlain<A>(args[I], I)...);
    } else if constexpr (std::is_same_v<Bare<R>, bool>) {
        out.kind = K::Boolean;
        out.boolean = fn(FromPlain<A>(args[I], I)...);
    } else if constexpr (std::is_arithmetic_v<Bare<R>>) {
        out.kind = K::Number;
        out.number = static_cast<double>(fn(FromPlain<A>(args[I], I)...));
    } else {
        out.kind = K::Other;
        out.value = ValueTraits<Bare<R>>::To(fn(FromPlain<A>(args[I], I)...));
    }
}

template <class P>
P PlainTarget(const OverloadInfo& o) {
    P p;
    std::memcpy(&p, o.plainTarget, sizeof p);
    return p;
}
template <class P>
P PlainTarget(const PropertyInfo& info, size_t offset = 0) {
    P p;
    std::memcpy(&p, info.structTarget + offset, sizeof p);
    return p;
}

template <class T, class F, class C>
void FieldGetStruct(const PropertyInfo& p, Object* self, float* out) {
    auto member = PlainTarget<F C::*>(p);
    StructOf<Bare<F>>::Pack(SelfAsFor<T, C>(self)->*member, out);
}
template <class T, class F, class C>
void FieldSetStruct(const PropertyInfo& p, Object* self, const float* in) {
    auto member = PlainTarget<F C::*>(p);
    SelfAsFor<T, C>(self)->*member = StructOf<Bare<F>>::Unpack(in);
}
template <class T, class G, class C>
void GetterStruct(const PropertyInfo& p, Object* self, float* out) {
    auto getter = PlainTarget<G (C::*)() const>(p);
    StructOf<Bare<G>>::Pack((SelfAsFor<T, const C>(self)->*getter)(), out);
}
template <class T, class S, class D>
void SetterStruct(const PropertyInfo& p, Object* self, const float* in) {
    // A property with a setter keeps its getter's accessor; the setter's follows it.
    auto setter = PlainTarget<void (D::*)(S)>(p, sizeof p.structTarget / 2);
    (SelfAsFor<T, D>(self)->*setter)(StructOf<Bare<S>>::Unpack(in));
}

template <class R, class... A>
void StaticPlain(const OverloadInfo& o, Object*, const PlainArg* args, PlainResult& out) {
    auto fn = PlainTarget<R (*)(A...)>(o);
    PlainInvoke<R, A...>(fn, args, out, std::index_sequence_for<A...>{});
}

// One argument of a plain entry, read only when it is of its parameter's kind.
template <class A>
bool ReadScriptArg(const ScriptStack& s, lua_State* L, int index, PlainArg& out) {
    using B = Bare<A>;
    using K = PlainArg::Kind;
    if constexpr (std::is_same_v<B, bool>) {
        if (s.type(L, index) != ScriptStack::kBoolean) return false;
        out.kind = K::Boolean;
        out.boolean = s.toBoolean(L, index) != 0;
    } else if constexpr (std::is_arithmetic_v<B>) {
        if (s.type(L, index) != ScriptStack::kNumber) return false;
        out.kind = K::Number;
        out.number = s.toNumber(L, index);
    } else {
        if (s.type(L, index) != ScriptStack::kText) return false;
        out.kind = K::Text;
        out.text = s.toText(L, index, &out.size);
    }
    return true;
}

// An argument ReadScriptArg found of its parameter's kind, as the parameter takes it.
template <class A>
[[gnu::always_inline]] inline auto ScriptArgValue(const PlainArg& a, size_t index) {
    using B = Bare<A>;
    if constexpr (std::is_same_v<B, bool>) {
        return a.boolean;
    } else if constexpr (std::is_integral_v<B>) {
        try {
            return CheckedInteger<B>(a.number);
        } catch (const std::invalid_argument& e) {
            throw ArgumentError(index, e.what());
        }
    } else if constexpr (std::is_arithmetic_v<B>) {
        return static_cast<B>(a.number);
    } else if constexpr (std::is_same_v<B, std::string_view>) {
        return std::string_view(a.text, a.size);
    } else {
        return std::string(a.text, a.size);
    }
}

template <class R, class... A, size_t... I>
int StaticEntryWith(lua_State* L, std::index_sequence<I...>) {
    const ScriptStack& s = scriptStack;
    if (s.top(L) != static_cast<int>(sizeof...(A))) return s.general(L);
    [[maybe_unused]] PlainArg args[sizeof...(A) + 1];
    if (!(ReadScriptArg<A>(s, L, static_cast<int>(I) + 1, args[I]) && ...)) return s.general(L);
    const auto* call = static_cast<const ScriptCall*>(s.toUserdata(L, ScriptStack::kFirstUpvalue));
    auto fn = PlainTarget<R (*)(A...)>(*call->overload);
    try {
        if constexpr (std::is_void_v<R>) {
            fn(ScriptArgValue<A>(args[I], I)...);
            return 0;
        } else if constexpr (std::is_same_v<Bare<R>, bool>) {
            s.pushBoolean(L, fn(ScriptArgValue<A>(args[I], I)...));
        } else if constexpr (std::is_arithmetic_v<Bare<R>>) {
            s.pushNumber(L, static_cast<double>(fn(ScriptArgValue<A>(args[I], I)...)));
        } else if constexpr (std::is_same_v<Bare<R>, std::string>) {
            const std::string& text = fn(ScriptArgValue<A>(args[I], I)...);
            s.pushText(L, text.data(), text.size());
        } else {
            s.pushValue(L, ValueTraits<Bare<R>>::To(fn(ScriptArgValue<A>(args[I], I)...)));
        }
        return 1;
    } catch (const std::exception& e) {
        return s.failed(L, e.what());
    }
}

template <class R, class... A>
int StaticEntry(lua_State* L) {
    return StaticEntryWith<R, A...>(L, std::index_sequence_for<A...>{});
}

template <class T, class C, class M, class R, class... A>
void MemberPlain(const OverloadInfo& o, Object* self, const PlainArg* args, PlainResult& out) {
    auto fn = PlainTarget<M>(o);
    auto* t = SelfAsFor<T, C>(self);
    PlainInvoke<R, A...>(
        [t, fn](auto&&... a) -> R { return (t->*fn)(std::forward<decltype(a)>(a)...); }, args, out,
        std::index_sequence_for<A...>{});
}

// The signature half of an overload: what it takes and returns; the caller supplies `call`.
template <class R, class... A>
OverloadInfo DescribeOverload() {
    OverloadInfo o;
    o.parameterTypes = {NameOf<A>()...};
    if constexpr (!std::is_void_v<R>) o.returnType = NameOf<R>();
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

template <class Sig>
struct Signature;
template <class R, class... A>
struct Signature<R(A...)> {
    using Result = R;
    static OverloadInfo Describe() { return DescribeOverload<R, A...>(); }
    template <class F>
    static Value Call(F& fn, std::span<const Value> args) {
        return CallWith<R, A...>(fn, args, std::index_sequence_for<A...>{});
    }
};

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
    TypeBuilder& Namespace(const std::string& ns) {
        info_.nameSpace = ns;
        return *this;
    }
    TypeBuilder& Static() {
        info_.isStatic = true;
        return *this;
    }
    TypeBuilder& HiddenFromScripts() {
        info_.hiddenFromScripts = true;
        return *this;
    }
    TypeBuilder& Component() {
        // Generic so that Node need only be complete where the declaration is instantiated.
        info_.addTo = [](auto& node) -> engine::Component* {
            return node.template AddComponent<T>();
        };
        return *this;
    }
    // Script-created: a constructor without arguments. On a static class, scripts may call New
    // and get a stand-in for the class.
    TypeBuilder& Creatable() {
        if constexpr (std::is_base_of_v<Object, T>) {
            info_.create = [] { return std::make_shared<T>(); };
            return Constructor<>();
        } else {
            info_.staticNew = true;
            return *this;
        }
    }
    // Names the parameters of the operation or constructor declared just before, for the
    // annotations and for error messages: t.Method("Find", &Node::Find).Params({"path"}).
    TypeBuilder& Params(std::vector<std::string> names) {
        if (lastNames_) *lastNames_ = std::move(names);
        return *this;
    }

    // A further constructor signature for scripts' New; picked like overloads.
    template <class... A>
    TypeBuilder& Constructor() {
        ConstructorInfo c;
        c.parameterTypes = {detail::NameOf<A>()...};
        c.accepts = [](std::span<const Value> args) {
            return detail::AcceptsAll<A...>(args, std::index_sequence_for<A...>{});
        };
        c.make = [](std::span<const Value> args) -> std::shared_ptr<Object> {
            return Make<A...>(args, std::index_sequence_for<A...>{});
        };
        info_.constructors.push_back(std::move(c));
        lastNames_ = &info_.constructors.back().parameterNames;
        return *this;
    }

    // A data member, read-write unless const.
    template <class F, class C>
    requires std::is_base_of_v<C, T> TypeBuilder& Field(const std::string& name, F C::*member) {
        PropertyInfo p = detail::MakeProperty(name, detail::NameOf<F>(), false);
        p.get = [member, n = info_.name](Object* self) {
            return ValueTraits<Bare<F>>::To(detail::SelfAs<T>(self, n)->*member);
        };
        if constexpr (!std::is_const_v<F>) {
            p.writable = true;
            p.set = [member, n = info_.name](Object* self, const Value& v) {
                detail::SelfAs<T>(self, n)->*member = ValueTraits<Bare<F>>::From(v);
            };
        }
        if constexpr (EngineValueType<Bare<F>>) {
            static_assert(sizeof member <= sizeof p.structTarget);
            std::memcpy(p.structTarget, &member, sizeof member);
            p.structKind = StructOf<Bare<F>>::kKind;
            p.getStruct = &detail::FieldGetStruct<T, F, C>;
            if constexpr (!std::is_const_v<F>) p.setStruct = &detail::FieldSetStruct<T, F, C>;
            p.structField = true;
        }
        info_.properties.push_back(std::move(p));
        return *this;
    }

    template <class G, class C>
    requires std::is_base_of_v<C, T> TypeBuilder& Property(const std::string& name,
                                                           G (C::*getter)() const) {
        PropertyInfo p = detail::MakeProperty(name, detail::NameOf<G>(), false);
        p.get = [getter, n = info_.name](Object* self) {
            return ValueTraits<Bare<G>>::To((detail::SelfAs<T>(self, n)->*getter)());
        };
        if constexpr (EngineValueType<Bare<G>>) {
            static_assert(sizeof getter <= sizeof p.structTarget / 2);
            std::memcpy(p.structTarget, &getter, sizeof getter);
            p.structKind = StructOf<Bare<G>>::kKind;
            p.getStruct = &detail::GetterStruct<T, G, C>;
        }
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
        if constexpr (EngineValueType<Bare<G>> && std::is_same_v<Bare<G>, Bare<S>>) {
            std::memcpy(p.structTarget + sizeof p.structTarget / 2, &setter, sizeof setter);
            p.setStruct = &detail::SetterStruct<T, S, D>;
        }
        return *this;
    }

    // A static variable; read-write unless const.
    template <class F>
    TypeBuilder& StaticField(const std::string& name, F* variable) {
        PropertyInfo p = detail::MakeProperty(name, detail::NameOf<F>(), true);
        p.get = [variable](Object*) { return ValueTraits<Bare<F>>::To(*variable); };
        if constexpr (detail::kPlainVariable<std::remove_cv_t<F>>) {
            p.plainRead = &detail::ReadPlainVariable<std::remove_cv_t<F>>;
            p.plainVariable = variable;
        }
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
        PropertyInfo p = detail::MakeProperty(name, detail::NameOf<G>(), true);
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
        OverloadInfo o = detail::DescribeOverload<R, A...>();
        o.call = [fn, n = info_.name](Object* self, std::span<const Value> args) {
            C* t = detail::SelfAs<T>(self, n);
            auto bound = [t, fn](auto&&... a) -> R {
                return (t->*fn)(std::forward<decltype(a)>(a)...);
            };
            return detail::CallWith<R, A...>(bound, args, std::index_sequence_for<A...>{});
        };
        if constexpr ((detail::kPlain<A> && ...)) {
            using M = R (C::*)(A...);
            static_assert(sizeof(M) <= sizeof o.plainTarget);
            std::memcpy(o.plainTarget, &fn, sizeof fn);
            o.plainCall = &detail::MemberPlain<T, C, M, R, A...>;
        }
        return AddOverload(name, false, std::move(o));
    }
    template <class R, class C, class... A>
    requires std::is_base_of_v<C, T> TypeBuilder& Method(const std::string& name,
                                                         R (C::*fn)(A...) const) {
        OverloadInfo o = detail::DescribeOverload<R, A...>();
        o.call = [fn, n = info_.name](Object* self, std::span<const Value> args) {
            const C* t = detail::SelfAs<T>(self, n);
            auto bound = [t, fn](auto&&... a) -> R {
                return (t->*fn)(std::forward<decltype(a)>(a)...);
            };
            return detail::CallWith<R, A...>(bound, args, std::index_sequence_for<A...>{});
        };
        if constexpr ((detail::kPlain<A> && ...)) {
            using M = R (C::*)(A...) const;
            static_assert(sizeof(M) <= sizeof o.plainTarget);
            std::memcpy(o.plainTarget, &fn, sizeof fn);
            o.plainCall = &detail::MemberPlain<T, const C, M, R, A...>;
        }
        return AddOverload(name, false, std::move(o));
    }
    // An operation written as a free function whose first parameter is the instance: how a
    // library adds operations to a type declared elsewhere (tween shortcuts on nodes).
    template <class R, class S, class... A>
    requires std::is_base_of_v<S, T> TypeBuilder& Method(const std::string& name,
                                                         R (*fn)(S*, A...)) {
        OverloadInfo o = detail::DescribeOverload<R, A...>();
        o.call = [fn, n = info_.name](Object* self, std::span<const Value> args) {
            S* t = detail::SelfAs<T>(self, n);
            auto bound = [t, fn](auto&&... a) -> R { return fn(t, std::forward<decltype(a)>(a)...); };
            return detail::CallWith<R, A...>(bound, args, std::index_sequence_for<A...>{});
        };
        return AddOverload(name, false, std::move(o));
    }
    template <class R, class... A>
    TypeBuilder& StaticMethod(const std::string& name, R (*fn)(A...)) {
        OverloadInfo o = detail::DescribeOverload<R, A...>();
        o.call = [fn](Object*, std::span<const Value> args) {
            R (*f)(A...) = fn;
            return detail::CallWith<R, A...>(f, args, std::index_sequence_for<A...>{});
        };
        if constexpr ((detail::kPlain<A> && ...)) {
            std::memcpy(o.plainTarget, &fn, sizeof fn);
            o.plainCall = &detail::StaticPlain<R, A...>;
            o.scriptEntry = &detail::StaticEntry<R, A...>;
        }
        return AddOverload(name, true, std::move(o));
    }
    // A static operation given as a callable with an explicit signature.
    template <class Sig, class F>
    TypeBuilder& StaticFunction(const std::string& name, F fn) {
        using S = detail::Signature<Sig>;
        OverloadInfo o = S::Describe();
        o.call = [fn](Object*, std::span<const Value> args) mutable { return S::Call(fn, args); };
        return AddOverload(name, true, std::move(o));
    }
    // A static property computed by callables: a getter `G()` and, when given, a setter.
    template <class G, class F>
    TypeBuilder& StaticComputed(const std::string& name, F getter) {
        PropertyInfo p = detail::MakeProperty(name, detail::NameOf<G>(), true);
        p.get = [getter](Object*) { return ValueTraits<Bare<G>>::To(getter()); };
        info_.properties.push_back(std::move(p));
        return *this;
    }
    template <class G, class F, class S>
    TypeBuilder& StaticComputed(const std::string& name, F getter, S setter) {
        StaticComputed<G>(name, getter);
        PropertyInfo& p = info_.properties.back();
        p.writable = true;
        p.set = [setter](Object*, const Value& v) { setter(ValueTraits<Bare<G>>::From(v)); };
        return *this;
    }

private:
    TypeBuilder& AddOverload(const std::string& name, bool isStatic, OverloadInfo o) {
        MethodInfo* m = nullptr;
        for (auto& existing : info_.methods)
            if (existing.name == name && existing.isStatic == isStatic) m = &existing;
        if (!m) {
            info_.methods.push_back(MethodInfo{name, isStatic, {}});
            m = &info_.methods.back();
        }
        m->overloads.push_back(std::move(o));
        lastNames_ = &m->overloads.back().parameterNames;
        return *this;
    }
    template <class... A, size_t... I>
    static std::shared_ptr<Object> Make([[maybe_unused]] std::span<const Value> args,
                                        std::index_sequence<I...>) {
        return std::make_shared<T>(ValueTraits<Bare<A>>::From(args[I])...);
    }

    TypeInfo& info_;
    std::vector<std::string>* lastNames_ = nullptr;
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
