#pragma once

#include <cfloat>
#include <cmath>
#include <optional>

namespace engine {

// A JSON number as a float, or nothing when it is not a number or does not fit: narrowing an
// out-of-range double is undefined, and payloads come from outside.
template <class Json>
std::optional<float> JsonFloat(const Json& j) {
    if (!j.is_number()) return std::nullopt;
    double d = j.template get<double>();
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return std::nullopt;
    return static_cast<float>(d);
}

}  // namespace engine
