#pragma once

#include <cstdint>

namespace engine {

// What an open list hands out: the cell, and the expected cost it was added with, by which a
// search tells an entry left behind by a later improvement.
struct OpenEntry {
    int32_t cell;
    float expected;
};

}  // namespace engine
