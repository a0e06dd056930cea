#include "host/net/FrameCodec.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "host/net/Converter.h"

namespace host {

std::vector<uint8_t> FrameCodec::Encode(std::span<const uint8_t> body) {
    if (body.size() > kMaxBody)
        throw std::length_error("a message body of " + std::to_string(body.size()) +
                                " bytes does not fit a frame (at most 65535)");
    std::vector<uint8_t> frame(kHeader + body.size());
    uint16_t wire = Converter::ToBigEndian(static_cast<uint16_t>(body.size()));
    std::memcpy(frame.data(), &wire, kHeader);
    if (!body.empty()) std::memcpy(frame.data() + kHeader, body.data(), body.size());
    return frame;
}

}  // namespace host
