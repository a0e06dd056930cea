#pragma once

#include <any>
#include <limits>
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
inline constexpr const char* kValueKindNames[] = {"Vector2", "Vector3", "Vector4", "Quaternion",
                                                  "Color",   "Rect",    "Bounds",  "RectOffset"};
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

// A script table with named fields, held by the binding layer as it is, so that it comes back
// to scripts as the same table; host code passes it on without looking inside.
struct ScriptTable {
    std::shared_ptr<const void> handle;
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

namespace detail {
// A number as an integer of type I: a fraction or a value outside I's range is refused with
// std::invalid_argument naming the value and the range, never wrapped or cut.
[[noreturn]] void RefuseInteger(double value, double lowest, double highest);
template <class I>
I CheckedInteger(double d) {
    constexpr double lo = static_cast<double>(std::numeric_limits<I>::lowest());
    constexpr double hi = static_cast<double>(std::numeric_limits<I>::max());
    // hi + 1 is exact where hi itself rounds up (64-bit types).
    if (!(d >= lo && d < hi + 1.0) || d != static_cast<double>(static_cast<int64_t>(d)))
        RefuseInteger(d, lo, hi);
    return static_cast<I>(d);
}
template <class I>
I CheckedInteger(int64_t i) {
    if constexpr (std::is_same_v<I, int64_t>) {
        return i;
    } else if constexpr (std::is_unsigned_v<I> && sizeof(I) == 8) {
        if (i < 0) RefuseInteger(static_cast<double>(i), 0, 1.8446744073709552e19);
        return static_cast<I>(i);
    } else {
        if (i < static_cast<int64_t>(std::numeric_limits<I>::lowest()) ||
            i > static_cast<int64_t>(std::numeric_limits<I>::max()))
            RefuseInteger(static_cast<double>(i),
                          static_cast<double>(std::numeric_limits<I>::lowest()),
                          static_cast<double>(std::numeric_limits<I>::max()));
        return static_cast<I>(i);
    }
}
}  // namespace detail

template <class I>
struct ValueTraits<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static constexpr const char* kName = "integer";
    static Value To(I v) { return Value(v); }
    static I From(const Value& v) {
        if (const double* d = std::get_if<double>(&v.data)) return detail::CheckedInteger<I>(*d);
        return detail::CheckedInteger<I>(v.AsInteger());
    }
    // Whole numbers only, so that an operation with an integer and a number overload picks
    // the number one for 2.5.
    static bool Accepts(const Value& v) {
        if (const double* d = std::get_if<double>(&v.data)) return *d == static_cast<double>(static_cast<int64_t>(*d));
        return v.IsInteger();
    }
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

// The engine's value types by their kind, with their numbers in the order scripts name them.
template <class T>
struct StructOf;
template <>
struct StructOf<Vector2> {
    static constexpr ValueKind kKind = ValueKind::Vector2;
    static void Pack(const Vector2& v, float* f) { f[0] = v.x, f[1] = v.y; }
    static Vector2 Unpack(const float* f) { return {f[0], f[1]}; }
};
template <>
struct StructOf<Vector3> {
    static constexpr ValueKind kKind = ValueKind::Vector3;
    static void Pack(const Vector3& v, float* f) { f[0] = v.x, f[1] = v.y, f[2] = v.z; }
    static Vector3 Unpack(const float* f) { return {f[0], f[1], f[2]}; }
};
template <>
struct StructOf<Vector4> {
    static constexpr ValueKind kKind = ValueKind::Vector4;
    static void Pack(const Vector4& v, float* f) { f[0] = v.x, f[1] = v.y, f[2] = v.z, f[3] = v.w; }
    static Vector4 Unpack(const float* f) { return {f[0], f[1], f[2], f[3]}; }
};
template <>
struct StructOf<Quaternion> {
    static constexpr ValueKind kKind = ValueKind::Quaternion;
    static void Pack(const Quaternion& v, float* f) {
        f[0] = v.x, f[1] = v.y, f[2] = v.z, f[3] = v.w;
    }
    static Quaternion Unpack(const float* f) { return {f[0], f[1], f[2], f[3]}; }
};
template <>
struct StructOf<Color> {
    static constexpr ValueKind kKind = ValueKind::Color;
    static void Pack(const Color& v, float* f) { f[0] = v.r, f[1] = v.g, f[2] = v.b, f[3] = v.a; }
    static Color Unpack(const float* f) { return {f[0], f[1], f[2], f[3]}; }
};
template <>
struct StructOf<Rect> {
    static constexpr ValueKind kKind = ValueKind::Rect;
    static void Pack(const Rect& v, float* f) {
        f[0] = v.x, f[1] = v.y, f[2] = v.width, f[3] = v.height;
    }
    static Rect Unpack(const float* f) { return {f[0], f[1], f[2], f[3]}; }
};
template <>
struct StructOf<Bounds> {
    static constexpr ValueKind kKind = ValueKind::Bounds;
    static void Pack(const Bounds& v, float* f) {
        StructOf<Vector3>::Pack(v.center, f);
        StructOf<Vector3>::Pack(v.extents, f + 3);
    }
    static Bounds Unpack(const float* f) {
        return {StructOf<Vector3>::Unpack(f), StructOf<Vector3>::Unpack(f + 3)};
    }
};
template <>
struct StructOf<RectOffset> {
    static constexpr ValueKind kKind = ValueKind::RectOffset;
    static void Pack(const RectOffset& v, float* f) {
        f[0] = static_cast<float>(v.left), f[1] = static_cast<float>(v.right);
        f[2] = static_cast<float>(v.top), f[3] = static_cast<float>(v.bottom);
    }
    // Throws std::invalid_argument for a fraction: margins are whole units.
    static RectOffset Unpack(const float* f);
};

template <class T>
concept EngineValueType = requires(const T& v, float* f) {
    StructOf<T>::Pack(v, f);
};

namespace detail {
// The numbers of a value struct of `kind`, from a value struct of that kind (or, for vectors,
// of another vector kind: missing numbers are 0) or from a list of exactly its numbers, as
// templates give them. Throws std::invalid_argument naming the kind and what was found.
void ReadStruct(const Value& v, ValueKind kind, float* out);
bool AcceptsStruct(const Value& v, ValueKind kind);
// Whether a value of kind `from` stands for one of kind `to`, and its numbers as `to` wants
// them: vectors convert between sizes, other kinds only to themselves.
bool Converts(ValueKind from, ValueKind to);
void Convert(ValueKind from, const float* in, ValueKind to, float* out);
}  // namespace detail

// The engine's value types travel as value structs: scripts see them as their value types
// (Vector3 with x, y, z), templates may give them as lists of numbers.
template <EngineValueType T>
struct ValueTraits<T> {
    static constexpr const char* kName = kValueKindNames[static_cast<int>(StructOf<T>::kKind)];
    static Value To(const T& v) {
        ValueStruct s;
        s.kind = StructOf<T>::kKind;
        StructOf<T>::Pack(v, s.f);
        return s;
    }
    static T From(const Value& v) {
        float f[6];
        detail::ReadStruct(v, StructOf<T>::kKind, f);
        return StructOf<T>::Unpack(f);
    }
    static bool Accepts(const Value& v) { return detail::AcceptsStruct(v, StructOf<T>::kKind); }
};

template <class T>
using Bare = std::remove_cvref_t<T>;

}  // namespace engine
