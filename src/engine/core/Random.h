#pragma once

#include <cstdint>

namespace engine {

// The engine's shared random source, seeded once per process unless a test fixes the seed.
class Random {
public:
    static void InitState(uint32_t seed);
    // [min, max) for integers; max <= min returns min.
    static int Range(int min, int max);
    // [min, max], both ends included.
    static float Range(float min, float max);
    // [0, 1]
    static float Value();
};

}  // namespace engine
