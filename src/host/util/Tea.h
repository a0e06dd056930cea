#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace host {

// TEA with little-endian words over independent 8-byte blocks, filled PKCS#7 style. The
// account protocol frames its payloads with it, so the byte layout must not drift.
//
// Errors are std::invalid_argument whose what() is the protocol's message text. Any thread may
// encode or decode; the key must not change while another thread uses the object.
class Tea {
public:
    static constexpr std::size_t KeyLength = 16;
    static constexpr std::size_t BlockLength = 8;
    using KeyBytes = std::array<uint8_t, KeyLength>;

    // Rejects any length but 16 ("TEA key must be 16 bytes." followed by the length).
    void SetKey(std::span<const uint8_t> key);
    // Empty until a key is set.
    const std::optional<KeyBytes>& GetKey() const { return _key; }
    bool HasKey() const { return _key.has_value(); }

    // The filled and enciphered copy of `size` bytes from `offset`: always 1 to 8 bytes longer.
    std::vector<uint8_t> Encode(std::span<const uint8_t> buffer, int offset, int size) const;
    // The deciphered copy with the fill removed. Only the last byte is checked as fill; a
    // trailing partial block is left as it is.
    std::vector<uint8_t> Decode(std::span<const uint8_t> buffer, int offset, int size) const;

private:
    static void _TeaEncrypt(uint8_t* v, std::size_t offset, const KeyBytes& k);
    static void _TeaDecrypt(uint8_t* v, std::size_t offset, const KeyBytes& k);

    std::optional<KeyBytes> _key;
};

}  // namespace host
