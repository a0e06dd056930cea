#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// What the regular update and the add-on download have in common.
namespace host::update {

constexpr float kListRetrySeconds = 3;
constexpr float kFileRetrySeconds = 2;

inline bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// In single precision, as the loading screen shows it; an empty total counts as done.
inline float Fraction(uint64_t bytes, uint64_t total) {
    return total > 0 ? static_cast<float>(bytes) / static_cast<float>(total) : 1.0f;
}

}  // namespace host::update
