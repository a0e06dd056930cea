#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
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

    // Where one body lies within the bytes handed to Reassemble's callback.
    struct FrameSlice {
        uint32_t offset;
        uint32_t length;
    };

    // Throws std::length_error for a body over 65535 bytes: a truncated length would make
    // the server read the rest as the start of further frames.
    static std::vector<uint8_t> Encode(std::span<const uint8_t> body);

    // Cuts every complete frame out of the bytes held in `memStream` followed by the new ones.
    // `frames` gets each body's place, in order, within the bytes `onFrames` is then called
    // with once (the complete frames, headers included); afterwards `memStream` holds only the
    // trailing partial frame. A header is read only once at least three bytes are unconsumed,
    // so an empty body is cut out when the next byte arrives.
    template <class F>
    static void Reassemble(MemoryStream& memStream, const uint8_t* bytes, size_t length,
                           std::vector<FrameSlice>& frames, F&& onFrames) {
        frames.clear();
        // With nothing held over, the frames are cut from the new bytes where they lie.
        bool held = memStream.Length() > 0;
        if (held) memStream.Write(bytes, length);
        const uint8_t* data = held ? memStream.Data() : bytes;
        size_t size = held ? memStream.Length() : length;
        size_t used = Cut(data, size, frames);
        if (!frames.empty()) onFrames(std::span<const uint8_t>(data, used));
        if (held) {
            memStream.Seek(used);
            memStream.Compact();
        } else {
            memStream.Write(bytes + used, length - used);
        }
    }

private:
    static size_t Cut(const uint8_t* data, size_t size, std::vector<FrameSlice>& frames) {
        size_t at = 0;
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
