#pragma once

#include <cstdint>

namespace engine {

// One allowed move of a grid search: the step, and the factor that scales the cost of the cell
// it enters.
struct Offset {
    int32_t X = 0;
    int32_t Y = 0;
    float Cost = 1;
};

}  // namespace engine
