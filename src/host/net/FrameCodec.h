#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace host {

// The game server's framing, both directions: a 16-bit big-endian body length, then the body.
class FrameCodec {
public:
    static constexpr size_t kMaxBody = 0xFFFF;
    static constexpr size_t kHeader = 2;

    // Where one body lies within the bytes it was cut from.
    struct FrameSlice {
        uint32_t offset;
        uint32_t length;
    };

    // Throws std::length_error for a body over 65535 bytes: a truncated length would make
    // the server read the rest as the start of further frames.
    static std::vector<uint8_t> Encode(std::span<const uint8_t> body);
};

}  // namespace host
