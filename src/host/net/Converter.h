#pragma once

#include <bit>
#include <cstdint>

namespace host {

// Byte-order conversions for the wire: the frame length travels most significant byte first,
// whatever the processor.
class Converter {
public:
    static constexpr uint16_t ToBigEndian(uint16_t value) {
        if constexpr (std::endian::native == std::endian::little)
            return static_cast<uint16_t>((value >> 8) | (value << 8));
        return value;
    }
    // The swap undoes itself.
    static constexpr uint16_t FromBigEndian(uint16_t value) { return ToBigEndian(value); }
};

}  // namespace host
