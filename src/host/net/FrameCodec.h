#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "host/net/Converter.h"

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

    // Appends the place of every complete frame of data[from, size) to `frames` and returns
    // where the first incomplete one starts. A header is read only once at least three bytes
    // are unconsumed, so an empty body is cut out when the next byte arrives.
    static size_t Cut(const uint8_t* data, size_t from, size_t size,
                      std::vector<FrameSlice>& frames) {
        size_t at = from;
        while (size - at > kHeader) {
            uint16_t wire;
            std::memcpy(&wire, data + at, kHeader);
            size_t body = Converter::FromBigEndian(wire);
            if (size - at - kHeader < body) break;
            frames.push_back({static_cast<uint32_t>(at + kHeader), static_cast<uint32_t>(body)});
            at += kHeader + body;
        }
        return at;
    }
};

}  // namespace host
