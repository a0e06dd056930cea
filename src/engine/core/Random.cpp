#include "engine/core/Random.h"

#include <mutex>
#include <random>

namespace engine {
namespace {
std::mutex& Lock() {
    static std::mutex m;
    return m;
}
std::mt19937& Generator() {
    static std::mt19937 gen{std::random_device{}()};
    return gen;
}
}  // namespace

void Random::InitState(uint32_t seed) {
    std::lock_guard lock(Lock());
    Generator().seed(seed);
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    std::lock_guard lock(Lock());
    return std::uniform_int_distribution<int>(min, max - 1)(Generator());
}

float Random::Value() {
    std::lock_guard lock(Lock());
    // Drawing from 2^24 + 1 equally likely steps lets 1.0 itself come out.
    constexpr uint32_t kSteps = 1u << 24;
    return static_cast<float>(std::uniform_int_distribution<uint32_t>(0, kSteps)(Generator())) /
           static_cast<float>(kSteps);
}

float Random::Range(float min, float max) {
    return min + (max - min) * Value();
}

}  // namespace engine
