#pragma once

#include <cstdint>
#include <memory>

#include "host/net/ByteBuffer.h"
#include "host/net/MessageBatch.h"

namespace host {

// One entry of the network manager's queue: an event code and its data. The data is either a
// buffer handed to AddEvent, or, for messages the socket read, a batch of many message bodies
// in the order they arrived, which is what keeps small messages cheap to hand over.
struct NetEvent {
    int32_t code = 0;
    std::shared_ptr<ByteBuffer> data;
    MessageBatch::Ptr batch;
};

}  // namespace host
