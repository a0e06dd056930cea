#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "host/net/ByteBuffer.h"

namespace host {

// One entry of the network manager's queue: an event code and its data. The data is either a
// buffer handed to AddEvent, or, for messages the socket cut out of one read, a slice of a
// single copy of that read's bytes: one allocation per read instead of two per message, which
// is what keeps small messages cheap.
struct NetEvent {
    int32_t code = 0;
    std::shared_ptr<ByteBuffer> data;
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    uint32_t offset = 0;
    uint32_t length = 0;

    std::span<const uint8_t> Slice() const {
        return std::span<const uint8_t>(*bytes).subspan(offset, length);
    }
};

}  // namespace host
