#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"
#include "engine/grid/Position.h"

namespace engine {

// A Position as scripts hold it. Positions are values on the host side; each one handed to a
// script becomes a box that the script owns, so a script changing X or Y changes only its copy.
class BoxedPosition : public Object {
    GH_TYPE_BODY(BoxedPosition)

public:
    BoxedPosition() = default;
    BoxedPosition(int32_t x, int32_t y) : value{x, y} {}
    explicit BoxedPosition(Position p) : value(p) {}

    int32_t GetX() const { return value.X; }
    void SetX(int32_t x) { value.X = x; }
    int32_t GetY() const { return value.Y; }
    void SetY(int32_t y) { value.Y = y; }
    std::string ToString() const { return value.ToString(); }

    Position value;
};

template <>
struct ValueTraits<Position> {
    static constexpr const char* kName = "engine.Position";
    static Value To(const Position& p) { return Value::Owned(std::make_shared<BoxedPosition>(p)); }
    static Position From(const Value& v) {
        if (auto* box = v.IsObject() ? dynamic_cast<BoxedPosition*>(v.AsObject()) : nullptr)
            return box->value;
        throw std::invalid_argument(std::string("expected an engine.Position, got ") +
                                    v.KindName());
    }
    static bool Accepts(const Value& v) {
        return v.IsObject() && dynamic_cast<BoxedPosition*>(v.AsObject());
    }
};

}  // namespace engine
