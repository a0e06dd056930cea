#pragma once

#include <cstdint>
#include <string>

namespace engine {

// A cell of a weighted grid: column X, row Y. A plain value, so that routes of many thousand
// cells cost one allocation.
struct Position {
    int32_t X = 0;
    int32_t Y = 0;

    bool operator==(const Position&) const = default;
    std::string ToString() const {
        return "Position: (" + std::to_string(X) + ", " + std::to_string(Y) + ")";
    }
};

}  // namespace engine
