#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/TypeRegistry.h"

namespace engine {

// Text or raw bytes from a bundle, kept exactly as stored.
class TextAsset : public Object {
    GH_TYPE_BODY(TextAsset)

public:
    explicit TextAsset(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    std::span<const uint8_t> bytes() const { return bytes_; }
    // The bytes as text, without a leading UTF-8 byte order mark.
    std::string text() const;
    int64_t length() const { return static_cast<int64_t>(bytes_.size()); }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace engine
