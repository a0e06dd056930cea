#include "engine/core/Value.h"

#include <cmath>

namespace engine {
namespace {

[[noreturn]] void Mismatch(const char* expected, const Value& v) {
    throw std::invalid_argument(std::string("expected ") + expected + ", got " + v.KindName());
}

}  // namespace

bool Value::IsNil() const {
    if (std::holds_alternative<std::monostate>(data)) return true;
    if (auto* h = std::get_if<ObjectHandle>(&data)) {
        auto strong = h->lock();
        return !strong || strong->IsDestroyed();
    }
    return false;
}

bool Value::AsBool() const {
    if (auto* b = std::get_if<bool>(&data)) return *b;
    Mismatch("a boolean", *this);
}

int64_t Value::AsInteger() const {
    if (auto* i = std::get_if<int64_t>(&data)) return *i;
    if (auto* d = std::get_if<double>(&data)) return static_cast<int64_t>(*d);
    Mismatch("an integer", *this);
}

double Value::AsNumber() const {
    if (auto* d = std::get_if<double>(&data)) return *d;
    if (auto* i = std::get_if<int64_t>(&data)) return static_cast<double>(*i);
    Mismatch("a number", *this);
}

const std::string& Value::AsString() const {
    if (auto* s = std::get_if<std::string>(&data)) return *s;
    Mismatch("a string", *this);
}

bool Value::IsObject() const {
    if (std::holds_alternative<ObjectHandle>(data)) return true;
    auto* a = std::get_if<std::any>(&data);
    return a && a->type() == typeid(OwnedObject);
}

Object* Value::AsObject() const {
    if (std::holds_alternative<std::monostate>(data)) return nullptr;
    if (auto* h = std::get_if<ObjectHandle>(&data)) {
        auto strong = h->lock();
        return strong && !strong->IsDestroyed() ? strong.get() : nullptr;
    }
    if (auto* a = std::get_if<std::any>(&data))
        if (auto* owned = std::any_cast<OwnedObject>(a))
            return owned->object->IsDestroyed() ? nullptr : owned->object.get();
    Mismatch("an object", *this);
}

const ValueList& Value::AsList() const {
    if (auto* l = std::get_if<ValueList>(&data)) return *l;
    Mismatch("a list", *this);
}

const std::any& Value::AsOpaque() const {
    if (auto* a = std::get_if<std::any>(&data)) return *a;
    Mismatch("a value", *this);
}

const char* Value::KindName() const {
    switch (data.index()) {
        case 0:
            return "nil";
        case 1:
            return "boolean";
        case 2:
            return "integer";
        case 3:
            return "number";
        case 4:
            return "string";
        case 5:
            return IsNil() ? "destroyed object" : "object";
        case 6:
            return "list";
        case 8:
            return ValueStruct::KindName(std::get<ValueStruct>(data).kind);
        default:
            return IsObject() ? "object" : "value";
    }
}

const char* ValueStruct::KindName(ValueKind kind) {
    static const char* const kNames[] = {"Vector2", "Vector3", "Vector4", "Quaternion",
                                         "Color",   "Rect",    "Bounds",  "RectOffset"};
    return kNames[static_cast<int>(kind)];
}

int ValueStruct::Count(ValueKind kind) {
    static const int kCounts[] = {2, 3, 4, 4, 4, 4, 6, 4};
    return kCounts[static_cast<int>(kind)];
}

const char* const* ValueStruct::FieldNames(ValueKind kind) {
    static const char* const kXyzw[] = {"x", "y", "z", "w"};
    static const char* const kRgba[] = {"r", "g", "b", "a"};
    static const char* const kRect[] = {"x", "y", "width", "height"};
    static const char* const kBounds[] = {"center", "extents"};
    static const char* const kOffset[] = {"left", "right", "top", "bottom"};
    switch (kind) {
        case ValueKind::Color:
            return kRgba;
        case ValueKind::Rect:
            return kRect;
        case ValueKind::Bounds:
            return kBounds;
        case ValueKind::RectOffset:
            return kOffset;
        default:
            return kXyzw;
    }
}

namespace detail {
namespace {

bool IsVector(ValueKind k) {
    return k == ValueKind::Vector2 || k == ValueKind::Vector3 || k == ValueKind::Vector4;
}

// A list as templates write the value: exactly its numbers, except that a colour may leave out
// its alpha and vectors convert between sizes as the vector types do.
bool ListFits(const ValueList& list, ValueKind kind) {
    size_t n = static_cast<size_t>(ValueStruct::Count(kind));
    bool fits = list.size() == n || (kind == ValueKind::Color && list.size() == 3) ||
                (IsVector(kind) && list.size() >= 2 && list.size() <= 4);
    if (!fits) return false;
    for (const Value& e : list)
        if (!e.IsNumber()) return false;
    return true;
}

std::string Found(const Value& v) {
    if (const ValueStruct* s = v.AsStruct()) return std::string("a ") + ValueStruct::KindName(s->kind);
    if (v.IsList()) {
        const ValueList& l = v.AsList();
        if (l.empty()) return "a table without its fields";
        return "a list of " + std::to_string(l.size()) + " values";
    }
    return std::string("a ") + v.KindName();
}

}  // namespace

bool AcceptsStruct(const Value& v, ValueKind kind) {
    if (const ValueStruct* s = v.AsStruct())
        return s->kind == kind || (IsVector(kind) && IsVector(s->kind));
    return v.IsList() && ListFits(v.AsList(), kind);
}

void ReadStruct(const Value& v, ValueKind kind, float* out) {
    int n = ValueStruct::Count(kind);
    if (const ValueStruct* s = v.AsStruct()) {
        if (s->kind == kind || (IsVector(kind) && IsVector(s->kind))) {
            int have = ValueStruct::Count(s->kind);
            for (int i = 0; i < n; ++i) out[i] = i < have ? s->f[i] : 0;
            return;
        }
    } else if (v.IsList() && ListFits(v.AsList(), kind)) {
        const ValueList& l = v.AsList();
        for (int i = 0; i < n; ++i)
            out[i] = i < static_cast<int>(l.size()) ? static_cast<float>(l[i].AsNumber())
                                                    : kind == ValueKind::Color ? 1.0f
                                                                               : 0.0f;
        return;
    }
    std::string fields;
    const char* const* names = ValueStruct::FieldNames(kind);
    int named = kind == ValueKind::Bounds ? 2 : n;
    for (int i = 0; i < named; ++i) fields += (i ? ", " : "") + std::string(names[i]);
    throw std::invalid_argument(std::string("expected a ") + ValueStruct::KindName(kind) + " (" +
                                fields + "), got " + Found(v));
}

}  // namespace detail

RectOffset ValueTraits<RectOffset>::From(const Value& v) {
    float f[6];
    detail::ReadStruct(v, ValueKind::RectOffset, f);
    int out[4];
    for (int i = 0; i < 4; ++i) {
        if (f[i] != std::floor(f[i]))
            throw std::invalid_argument("expected whole numbers for a RectOffset, got " +
                                        std::to_string(f[i]));
        out[i] = static_cast<int>(f[i]);
    }
    return {out[0], out[1], out[2], out[3]};
}

}  // namespace engine
