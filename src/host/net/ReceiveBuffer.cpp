#include "host/net/ReceiveBuffer.h"

#include <algorithm>
#include <cstring>

namespace host {

ReceiveBuffer::ReceiveBuffer() : pool_(MessageBatch::Pool::Create()), current_(pool_->Take()) {}

void ReceiveBuffer::Reserve(MessageBatch& batch, size_t n) {
    // Grown, never shrunk: a kept batch is filled again without touching the allocator, and
    // resize's zeroing is paid once per growth, not per read.
    if (batch.bytes.size() < n) batch.bytes.resize(std::max(n, batch.bytes.size() * 2));
}

void ReceiveBuffer::Write(const uint8_t* bytes, size_t n) {
    MessageBatch& batch = *current_;
    Reserve(batch, end_ + n);
    // The headers are read where they are still in this core's cache: in the new bytes, or,
    // for the first, possibly in the partial frame held.
    const uint8_t* held = batch.bytes.data();
    auto at = [&](size_t p) { return p < end_ ? held[p] : bytes[p - end_]; };
    size_t size = end_ + n;
    size_t cut = cut_;
    while (size - cut > FrameCodec::kHeader) {
        size_t body = static_cast<size_t>(at(cut)) << 8 | at(cut + 1);
        if (size - cut - FrameCodec::kHeader < body) break;
        batch.frames.push_back({static_cast<uint32_t>(cut + FrameCodec::kHeader),
                                static_cast<uint32_t>(body)});
        cut += FrameCodec::kHeader + body;
    }
    // Plain stores: where the socket's and the main thread's cores share a cache, as they do
    // on the devices this runs on, the lines move between the two within that cache and are
    // still there when the main thread reads them. Streaming stores past the caches send every
    // byte through memory and back, which measured far slower there.
    std::memcpy(batch.bytes.data() + end_, bytes, n);
    end_ = size;
    cut_ = cut;
}

MessageBatch::Ptr ReceiveBuffer::Take() {
    if (current_->frames.empty()) return nullptr;
    MessageBatch::Ptr next = pool_->Take();
    size_t held = end_ - cut_;
    Reserve(*next, held);
    if (held) std::memcpy(next->bytes.data(), current_->bytes.data() + cut_, held);
    std::swap(current_, next);
    cut_ = 0;
    end_ = held;
    return next;
}

void ReceiveBuffer::Clear() {
    current_->frames.clear();
    cut_ = end_ = 0;
}

}  // namespace host
