#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace engine {

// Bounds-checked reads of little and big endian fields from media headers. A read that would
// pass the end yields 0, so a walk over damaged data ends instead of running off the buffer;
// walkers still check Has first to tell a short file from a zero field.
class ByteView {
public:
    explicit ByteView(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    size_t size() const { return bytes_.size(); }
    bool Has(size_t offset, size_t count) const {
        return offset <= bytes_.size() && count <= bytes_.size() - offset;
    }
    bool Match(size_t offset, std::string_view tag) const {
        return Has(offset, tag.size()) &&
               std::string_view(reinterpret_cast<const char*>(bytes_.data()) + offset,
                                tag.size()) == tag;
    }
    uint8_t U8(size_t offset) const { return Has(offset, 1) ? bytes_[offset] : 0; }
    uint64_t LE(size_t offset, size_t count) const {
        if (!Has(offset, count)) return 0;
        uint64_t v = 0;
        for (size_t i = count; i-- > 0;) v = (v << 8) | bytes_[offset + i];
        return v;
    }
    uint64_t BE(size_t offset, size_t count) const {
        if (!Has(offset, count)) return 0;
        uint64_t v = 0;
        for (size_t i = 0; i < count; ++i) v = (v << 8) | bytes_[offset + i];
        return v;
    }

private:
    std::span<const uint8_t> bytes_;
};

}  // namespace engine
