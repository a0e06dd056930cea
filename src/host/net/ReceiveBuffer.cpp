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

std::span<uint8_t> ReceiveBuffer::Space(size_t n) {
    Reserve(*current_, end_ + n);
    return {current_->bytes.data() + end_, n};
}

void ReceiveBuffer::Commit(size_t n) {
    end_ += n;
    cut_ = FrameCodec::Cut(current_->bytes.data(), cut_, end_, current_->frames);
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
