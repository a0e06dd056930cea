#include "engine/core/Value.h"

namespace engine {
namespace {

[[noreturn]] void Mismatch(const char* expected, const Value& v) {
    throw std::invalid_argument(std::string("expected ") + expected + ", got " + v.KindName());
}

float Element(const ValueList& list, size_t i, float def) {
    return i < list.size() ? static_cast<float>(list[i].AsNumber()) : def;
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
        default:
            return IsObject() ? "object" : "value";
    }
}

Vector2 ValueTraits<Vector2>::From(const Value& v) {
    const ValueList& l = v.AsList();
    return {Element(l, 0, 0), Element(l, 1, 0)};
}

Vector3 ValueTraits<Vector3>::From(const Value& v) {
    const ValueList& l = v.AsList();
    return {Element(l, 0, 0), Element(l, 1, 0), Element(l, 2, 0)};
}

Rect ValueTraits<Rect>::From(const Value& v) {
    const ValueList& l = v.AsList();
    return {Element(l, 0, 0), Element(l, 1, 0), Element(l, 2, 0), Element(l, 3, 0)};
}

Color ValueTraits<Color>::From(const Value& v) {
    const ValueList& l = v.AsList();
    return {Element(l, 0, 1), Element(l, 1, 1), Element(l, 2, 1), Element(l, 3, 1)};
}

}  // namespace engine
