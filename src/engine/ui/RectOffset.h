#pragma once

#include <stdexcept>

#include "engine/core/Value.h"

namespace engine {

// Margins inside a rectangle, in UI units.
struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    bool operator==(const RectOffset&) const = default;
};

// Travels as a list [left, right, top, bottom].
template <>
struct ValueTraits<RectOffset> {
    static constexpr const char* kName = "RectOffset";
    static Value To(const RectOffset& v) {
        return Value(ValueList{v.left, v.right, v.top, v.bottom});
    }
    static RectOffset From(const Value& v) {
        if (!v.IsList() || v.AsList().size() != 4)
            throw std::invalid_argument("expected [left, right, top, bottom]");
        const ValueList& l = v.AsList();
        auto at = [&](int i) { return static_cast<int>(l[i].AsNumber()); };
        return {at(0), at(1), at(2), at(3)};
    }
    static bool Accepts(const Value& v) { return v.IsList(); }
};

}  // namespace engine
