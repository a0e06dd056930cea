#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "host/net/FrameCodec.h"

namespace host {

// Messages that crossed from the socket's io thread to the main thread together, in the very
// bytes the reads put them in: one queue entry, one lock and no copy for many messages. A
// batch comes from a pool and goes back to it when the main thread is done, so its memory is
// filled again while still mapped and warm, instead of fresh pages for every read.
class MessageBatch {
public:
    class Pool;
    struct Return {
        std::shared_ptr<Pool> pool;
        void operator()(MessageBatch* batch) const;
    };
    using Ptr = std::unique_ptr<MessageBatch, Return>;

    size_t Count() const { return frames.size(); }
    std::span<const uint8_t> Body(size_t i) const {
        return {bytes.data() + frames[i].offset, frames[i].length};
    }
    // Where the last frame ends.
    size_t Ends() const { return frames.empty() ? 0 : frames.back().offset + frames.back().length; }

    // Frames as they arrived, headers included; only the reads' share is meaningful, the rest
    // is room kept for the next use.
    std::vector<uint8_t> bytes;
    std::vector<FrameCodec::FrameSlice> frames;
    // The first body not yet handed to the scripts; main thread only.
    size_t delivered = 0;
};

class MessageBatch::Pool : public std::enable_shared_from_this<Pool> {
public:
    static std::shared_ptr<Pool> Create() { return std::shared_ptr<Pool>(new Pool); }

    // An empty batch; it keeps the pool alive, since messages may outlive the socket.
    Ptr Take();

private:
    friend struct MessageBatch::Return;
    Pool() = default;
    void GiveBack(MessageBatch* batch);

    // Enough for a few frames' worth of reads waiting on a busy main thread; any beyond go
    // back to the allocator.
    static constexpr size_t kKept = 32;
    std::mutex lock_;
    std::vector<std::unique_ptr<MessageBatch>> free_;
};

}  // namespace host
