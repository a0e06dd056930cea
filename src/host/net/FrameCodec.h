#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "host/net/Converter.h"
#include "host/net/MemoryStream.h"

namespace host {

// The game server's framing, both directions: a 16-bit big-endian body length, then the body.
class FrameCodec {
public:
    static constexpr size_t kMaxBody = 0xFFFF;
    static constexpr size_t kHeader = 2;

    // Throws std::length_error for a body over 65535 bytes: a truncated length would make
    // the server read the rest as the start of further frames.
    static std::vector<uint8_t> Encode(std::span<const uint8_t> body);

    // Appends the new bytes to `memStream`, hands every complete frame's body to `onFrame` in
    // order and keeps only the trailing partial frame. A header is read only once at least
    // three bytes are unconsumed, so an empty body is cut out when the next byte arrives.
    template <class F>
    static void Reassemble(MemoryStream& memStream, const uint8_t* bytes, size_t length,
                           F&& onFrame) {
        memStream.Write(bytes, length);
        memStream.Seek(0);
        while (memStream.Remaining() > kHeader) {
            uint16_t wire;
            memStream.Read(&wire, sizeof wire);
            size_t body = Converter::FromBigEndian(wire);
            if (memStream.Remaining() < body) {
                memStream.Seek(memStream.Position() - kHeader);
                break;
            }
            onFrame(std::span<const uint8_t>(memStream.Data() + memStream.Position(), body));
            memStream.Seek(memStream.Position() + body);
        }
        memStream.Compact();
    }
};

}  // namespace host
