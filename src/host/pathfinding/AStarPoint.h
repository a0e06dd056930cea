#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"

namespace host {

// One cell of an AStarPath grid. Scripts may change every field; the grid reads them as they
// are at each search.
class AStarPoint : public engine::Object {
    GH_TYPE_BODY(AStarPoint)

public:
    AStarPoint() = default;
    // A free-standing walkable, open cell.
    AStarPoint(int32_t _x, int32_t _y) : x(_x), y(_y) {}

    int32_t x = 0;
    int32_t y = 0;
    bool canRun = true;
    bool closed = false;

    bool IsEqual(AStarPoint* _a) const { return _a && _a->x == x && _a->y == y; }
    // Manhattan distance to _a; the largest 32-bit integer while this cell is closed.
    int32_t Distance(AStarPoint* _a) const;
    AStarPoint* Finded() {
        closed = true;
        return this;
    }
    std::string ToString() const { return std::to_string(x) + ", " + std::to_string(y); }
};

}  // namespace host
