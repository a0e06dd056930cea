#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

struct Value;
using ValueList = std::vector<Value>;

// The engine's small value types, carried by value so that a vector crossing into a script costs
// no allocation on the host side. Their numbers are kept in the order scripts name them.
enum class ValueKind : uint8_t { Vector2, Vector3, Vector4, Quaternion, Color, Rect, Bounds, RectOffset };
struct ValueStruct {
    ValueKind kind = ValueKind::Vector3;
    float f[6] = {};
    // The script-facing names: "Vector3".
    static const char* KindName(ValueKind kind);
    // How many numbers a kind has, and their field names as scripts use them ("x", "y", "z").
    static int Count(ValueKind kind);
    static const char* const* FieldNames(ValueKind kind);
};

// A new object handed to scripts, which own it from then on: a host value type boxed for them,
// which nothing on the host side would otherwise keep alive.
struct OwnedObject {
    std::shared_ptr<Object> object;
};

// The dynamic value that crosses the type registry: template fields, script arguments and
// results. Objects travel as weak handles, so a destroyed one reads as nil.
struct Value {
    using ObjectHandle = std::weak_ptr<Object>;
    std::variant<std::monostate, bool, int64_t, double, std::string, ObjectHandle, ValueList,
                 std::any, ValueStruct>
        data;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : data(b) {}
    template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) Value(I i)
        : data(static_cast<int64_t>(i)) {}
    Value(double d) : data(d) {}
    Value(float f) : data(static_cast<double>(f)) {}
    Value(std::string s) : data(std::move(s)) {}
    Value(const char* s) : data(std::string(s)) {}
    Value(ValueList list) : data(std::move(list)) {}
    Value(const ValueStruct& v) : data(v) {}
    Value(Object* object) {
        if (object) data = ObjectHandle(object->shared_from_this());
    }

    // Any other C++ value, carried opaquely.
    static Value Opaque(std::any opaque) {
        Value v;
        v.data.emplace<std::any>(std::move(opaque));
        return v;
    }
    // An object that whoever receives the value owns, scripts included.
    static Value Owned(std::shared_ptr<Object> object) {
        return object ? Opaque(OwnedObject{std::move(object)}) : Value();
    }

    bool IsNil() const;
    bool IsBool() const { return std::holds_alternative<bool>(data); }
    bool IsInteger() const { return std::holds_alternative<int64_t>(data); }
    bool IsNumber() const { return IsInteger() || std::holds_alternative<double>(data); }
    bool IsString() const { return std::holds_alternative<std::string>(data); }
    bool IsObject() const;
    bool IsList() const { return std::holds_alternative<ValueList>(data); }
    bool IsOpaque() const { return std::holds_alternative<std::any>(data); }
    bool IsStruct() const { return std::holds_alternative<ValueStruct>(data); }
    // Null unless a value struct.
    const ValueStruct* AsStruct() const { return std::get_if<ValueStruct>(&data); }

    // Each throws std::invalid_argument naming what was expected and what was found.
    bool AsBool() const;
    int64_t AsInteger() const;
    double AsNumber() const;
    const std::string& AsString() const;
    Object* AsObject() const;  // null for nil or a destroyed object
    const ValueList& AsList() const;
    const std::any& AsOpaque() const;

    const char* KindName() const;
};

// Conversions between C++ types and Value, used by the declarations of bound types.
template <class T, class = void>
struct ValueTraits {
    static constexpr const char* kName = "any";
    static Value To(const T& v) { return Value::Opaque(std::any(v)); }
    static T From(const Value& v) {
        if (!v.IsOpaque())
            throw std::invalid_argument(std::string("expected a value, got ") + v.KindName());
        return std::any_cast<T>(v.AsOpaque());
    }
    static bool Accepts(const Value& v) { return v.IsOpaque() && v.AsOpaque().type() == typeid(T); }
};

template <>
struct ValueTraits<Value> {
    static constexpr const char* kName = "any";
    static Value To(const Value& v) { return v; }
    static Value From(const Value& v) { return v; }
    static bool Accepts(const Value&) { return true; }
};

template <>
struct ValueTraits<bool> {
    static constexpr const char* kName = "boolean";
    static Value To(bool v) { return Value(v); }
    static bool From(const Value& v) { return v.AsBool(); }
    static bool Accepts(const Value& v) { return v.IsBool(); }
};

template <class I>
struct ValueTraits<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static constexpr const char* kName = "integer";
    static Value To(I v) { return Value(v); }
    static I From(const Value& v) { return static_cast<I>(v.AsInteger()); }
    static bool Accepts(const Value& v) { return v.IsNumber(); }
};

template <class E>
struct ValueTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr const char* kName = "integer";
    static Value To(E v) { return Value(static_cast<int64_t>(v)); }
    static E From(const Value& v) { return static_cast<E>(v.AsInteger()); }
    static bool Accepts(const Value& v) { return v.IsNumber(); }
};

template <class F>
struct ValueTraits<F, std::enable_if_t<std::is_floating_point_v<F>>> {
    static constexpr const char* kName = "number";
    static Value To(F v) { return Value(static_cast<double>(v)); }
    static F From(const Value& v) { return static_cast<F>(v.AsNumber()); }
    static bool Accepts(const Value& v) { return v.IsNumber(); }
};

template <>
struct ValueTraits<std::string> {
    static constexpr const char* kName = "string";
    static Value To(const std::string& v) { return Value(v); }
    static std::string From(const Value& v) { return v.AsString(); }
    static bool Accepts(const Value& v) { return v.IsString(); }
};

// Arguments only: the view is into the argument value, which outlives the call.
template <>
struct ValueTraits<std::string_view> {
    static constexpr const char* kName = "string";
    static Value To(std::string_view v) { return Value(std::string(v)); }
    static std::string_view From(const Value& v) { return v.AsString(); }
    static bool Accepts(const Value& v) { return v.IsString(); }
};

template <>
struct ValueTraits<const char*> {
    static constexpr const char* kName = "string";
    static Value To(const char* v) { return v ? Value(v) : Value(); }
    static bool Accepts(const Value& v) { return v.IsString(); }
};

template <class T>
struct ValueTraits<T*, std::enable_if_t<std::is_base_of_v<Object, T>>> {
    static constexpr const char* kName = "object";
    static Value To(T* v) { return Value(static_cast<Object*>(v)); }
    static T* From(const Value& v) {
        if (v.IsNil()) return nullptr;
        T* t = dynamic_cast<T*>(v.AsObject());
        if (!t) throw std::invalid_argument("expected an object of another type");
        return t;
    }
    static bool Accepts(const Value& v) {
        return v.IsNil() || (v.IsObject() && dynamic_cast<T*>(v.AsObject()));
    }
};

// Shared assets travel like any object: as a weak handle, the owner keeps them alive.
template <class T>
struct ValueTraits<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Object, T>>> {
    static constexpr const char* kName = "object";
    static Value To(const std::shared_ptr<T>& v) { return Value(static_cast<Object*>(v.get())); }
    static std::shared_ptr<T> From(const Value& v) {
        T* t = ValueTraits<T*>::From(v);
        return t ? std::static_pointer_cast<T>(t->shared_from_this()) : nullptr;
    }
    static bool Accepts(const Value& v) { return ValueTraits<T*>::Accepts(v); }
};

// An absent optional is nil.
template <class T>
struct ValueTraits<std::optional<T>> {
    static constexpr const char* kName = ValueTraits<T>::kName;
    static Value To(const std::optional<T>& v) { return v ? ValueTraits<T>::To(*v) : Value(); }
    static std::optional<T> From(const Value& v) {
        if (v.IsNil()) return std::nullopt;
        return ValueTraits<T>::From(v);
    }
    static bool Accepts(const Value& v) { return v.IsNil() || ValueTraits<T>::Accepts(v); }
};

template <class T>
struct ValueTraits<std::vector<T>> {
    static constexpr const char* kName = "list";
    static Value To(const std::vector<T>& v) {
        ValueList out;
        out.reserve(v.size());
        for (const auto& e : v) out.push_back(ValueTraits<T>::To(e));
        return Value(std::move(out));
    }
    static std::vector<T> From(const Value& v) {
        std::vector<T> out;
        for (const auto& e : v.AsList()) out.push_back(ValueTraits<T>::From(e));
        return out;
    }
    static bool Accepts(const Value& v) { return v.IsList(); }
};

// Bytes are a script string, not a list of numbers: digests and cipher text go straight into
// string operations, and every byte, zero included, comes through unchanged.
template <>
struct ValueTraits<std::vector<uint8_t>> {
    static constexpr const char* kName = "string";
    static Value To(const std::vector<uint8_t>& v) {
        return Value(std::string(v.begin(), v.end()));
    }
    static std::vector<uint8_t> From(const Value& v) {
        const std::string& s = v.AsString();
        return std::vector<uint8_t>(s.begin(), s.end());
    }
    static bool Accepts(const Value& v) { return v.IsString(); }
};

namespace detail {
// The numbers of a value struct of `kind`, from a value struct of that kind (or, for vectors,
// of another vector kind: missing numbers are 0) or from a list of exactly its numbers, as
// templates give them. Throws std::invalid_argument naming the kind and what was found.
void ReadStruct(const Value& v, ValueKind kind, float* out);
bool AcceptsStruct(const Value& v, ValueKind kind);
}  // namespace detail

// The engine's value types travel as value structs: scripts see them as their value types
// (Vector3 with x, y, z), templates may give them as lists of numbers.
template <>
struct ValueTraits<Vector2> {
    static constexpr const char* kName = "Vector2";
    static Value To(const Vector2& v) { return ValueStruct{ValueKind::Vector2, {v.x, v.y}}; }
    static Vector2 From(const Value& v) {
        float f[6];
        detail::ReadStruct(v, ValueKind::Vector2, f);
        return {f[0], f[1]};
    }
    static bool Accepts(const Value& v) { return detail::AcceptsStruct(v, ValueKind::Vector2); }
};
template <>
struct ValueTraits<Vector3> {
    static constexpr const char* kName = "Vector3";
    static Value To(const Vector3& v) { return ValueStruct{ValueKind::Vector3, {v.x, v.y, v.z}}; }
    static Vector3 From(const Value& v) {
        float f[6];
        detail::ReadStruct(v, ValueKind::Vector3, f);
        return {f[0], f[1], f[2]};
    }
    static bool Accepts(const Value& v) { return detail::AcceptsStruct(v, ValueKind::Vector3); }
};
template <>
struct ValueTraits<Vector4> {
    static constexpr const char* kName = "Vector4";
    static Value To(const Vector4& v) {
        return ValueStruct{ValueKind::Vector4, {v.x, v.y, v.z, v.w}};
    }
    static Vector4 From(const Value& v) {
        float f[6];
        detail::ReadStruct(v, ValueKind::Vector4, f);
        return {f[0], f[1], f[2], f[3]};
    }
    static bool Accepts(const Value& v) { return detail::AcceptsStruct(v, ValueKind::Vector4); }
};
template <>
struct ValueTraits<Quaternion> {
    static constexpr const char* kName = "Quaternion";
    static Value To(const Quaternion& v) {
        return ValueStruct{ValueKind::Quaternion, {v.x, v.y, v.z, v.w}};
    }
    static Quaternion From(const Value& v) {
        float f[6];
        detail::ReadStruct(v, ValueKind::Quaternion, f);
        return {f[0], f[1], f[2], f[3]};
    }
    static bool Accepts(const Value& v) { return detail::AcceptsStruct(v, ValueKind::Quaternion); }
};
template <>
struct ValueTraits<Color> {
    static constexpr const char* kName = "Color";
    static Value To(const Color& v) { return ValueStruct{ValueKind::Color, {v.r, v.g, v.b, v.a}}; }
    static Color From(const Value& v) {
        float f[6];
        detail::ReadStruct(v, ValueKind::Color, f);
        return {f[0], f[1], f[2], f[3]};
    }
    static bool Accepts(const Value& v) { return detail::AcceptsStruct(v, ValueKind::Color); }
};
template <>
struct ValueTraits<Rect> {
    static constexpr const char* kName = "Rect";
    static Value To(const Rect& v) {
        return ValueStruct{ValueKind::Rect, {v.x, v.y, v.width, v.height}};
    }
    static Rect From(const Value& v) {
        float f[6];
        detail::ReadStruct(v, ValueKind::Rect, f);
        return {f[0], f[1], f[2], f[3]};
    }
    static bool Accepts(const Value& v) { return detail::AcceptsStruct(v, ValueKind::Rect); }
};
template <>
struct ValueTraits<Bounds> {
    static constexpr const char* kName = "Bounds";
    static Value To(const Bounds& v) {
        const Vector3 &c = v.center, &e = v.extents;
        return ValueStruct{ValueKind::Bounds, {c.x, c.y, c.z, e.x, e.y, e.z}};
    }
    static Bounds From(const Value& v) {
        float f[6];
        detail::ReadStruct(v, ValueKind::Bounds, f);
        return {{f[0], f[1], f[2]}, {f[3], f[4], f[5]}};
    }
    static bool Accepts(const Value& v) { return detail::AcceptsStruct(v, ValueKind::Bounds); }
};
template <>
struct ValueTraits<RectOffset> {
    static constexpr const char* kName = "RectOffset";
    static Value To(const RectOffset& v) {
        return ValueStruct{ValueKind::RectOffset,
                           {static_cast<float>(v.left), static_cast<float>(v.right),
                            static_cast<float>(v.top), static_cast<float>(v.bottom)}};
    }
    static RectOffset From(const Value& v);
    static bool Accepts(const Value& v) { return detail::AcceptsStruct(v, ValueKind::RectOffset); }
};

template <class T>
using Bare = std::remove_cvref_t<T>;

}  // namespace engine
