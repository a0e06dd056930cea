#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace host {

// A growable byte stream with a read position, the backing of message buffers and of the
// socket's receive buffer.
class MemoryStream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    void Write(const void* data, size_t n) {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes_.insert(bytes_.end(), p, p + n);
    }
    // Copies n bytes from the position and moves past them; the caller checks Remaining().
    void Read(void* out, size_t n) {
        if (n) std::memcpy(out, bytes_.data() + position_, n);
        position_ += n;
    }
    size_t Remaining() const { return bytes_.size() - position_; }
    size_t Position() const { return position_; }
    void Seek(size_t position) { position_ = position; }
    size_t Length() const { return bytes_.size(); }
    const uint8_t* Data() const { return bytes_.data(); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    // Drops everything before the position, keeping the rest at the start.
    void Compact() {
        bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<ptrdiff_t>(position_));
        position_ = 0;
    }
    void Clear() {
        bytes_.clear();
        position_ = 0;
    }

private:
    std::vector<uint8_t> bytes_;
    size_t position_ = 0;
};

}  // namespace host
