#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "host/net/MessageBatch.h"

namespace host {

// The socket's receive buffer: each read's bytes are added to the batch that will carry their
// messages to the main thread, after the partial frame held over from earlier reads, and the
// frames are cut where they lie. Only a trailing partial frame is ever moved again.
class ReceiveBuffer {
public:
    ReceiveBuffer();

    // Adds the n bytes of a read and cuts out every frame now complete. A header is read only
    // once at least three bytes are unconsumed, so an empty body is cut out when the next
    // byte arrives.
    void Write(const uint8_t* bytes, size_t n);
    // Bytes of complete frames, headers included, waiting to be taken.
    size_t Ready() const { return cut_; }
    // The complete frames so far as one batch, or null when there are none; only the partial
    // frame stays.
    MessageBatch::Ptr Take();
    // The partial frame held.
    std::span<const uint8_t> Held() const { return {current_->bytes.data() + cut_, end_ - cut_}; }
    // Forgets everything: a new connection never sees bytes left over from an earlier one.
    void Clear();

private:
    static void Reserve(MessageBatch& batch, size_t n);

    std::shared_ptr<MessageBatch::Pool> pool_;
    MessageBatch::Ptr current_;
    size_t cut_ = 0;  // end of the last complete frame
    size_t end_ = 0;  // end of the bytes read
};

}  // namespace host
