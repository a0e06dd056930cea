/*
 * Enciphers and deciphers byte ranges with a 16-byte key that SetKey must store first. Encode and
 * Decode both check the key, then the size, then the range, and work on a copy, so the caller's
 * buffer is never changed. Encode adds the fill before it runs the cipher over each block; Decode
 * runs the inverse over the whole blocks and only then reads the fill from the last byte.
 */
#include "host/util/Tea.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace host {

namespace {

constexpr uint32_t kDelta = 0x9E3779B9u;
// 32 rounds of kDelta, modulo 2^32: where the inverse starts.
constexpr uint32_t kDecryptSum = 0xC6EF3720u;
constexpr int kCycles = 32;

// Builds the word byte by byte, so the result does not depend on the machine's byte order: 01 02
// 00 00 gives 0x0201.
uint32_t LoadLe(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void StoreLe(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// The range is checked here so that a bad offset from a script is an error, not a stray read.
std::span<const uint8_t> Slice(std::span<const uint8_t> buffer, int offset, int size) {
    // The offset is compared first because the subtraction is unsigned and would wrap for an
    // offset past the end. A size below 1 never gets here, as both callers refuse it, so the cast
    // of size keeps its value.
    if (offset < 0 || static_cast<std::size_t>(offset) > buffer.size() ||
        buffer.size() - static_cast<std::size_t>(offset) < static_cast<std::size_t>(size)) {
        throw std::out_of_range("TEA range " + std::to_string(offset) + "+" + std::to_string(size) +
                                " is outside a buffer of " + std::to_string(buffer.size()) +
                                " bytes.");
    }
    return buffer.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(size));
}

}  // namespace

void Tea::SetKey(std::span<const uint8_t> key) {
    // Checked before anything is stored, so a rejected key leaves the earlier one in place.
    if (key.size() != KeyLength) {
        throw std::invalid_argument("TEA key must be 16 bytes." + std::to_string(key.size()));
    }
    KeyBytes stored;
    std::copy(key.begin(), key.end(), stored.begin());
    _key = stored;
}

std::vector<uint8_t> Tea::Encode(std::span<const uint8_t> buffer, int offset, int size) const {
    if (!_key) throw std::invalid_argument("TEA key is null. Set 16 bytes key before encode.");
    if (size <= 0) throw std::invalid_argument("TEA can't encode an empty buffer.");
    std::span<const uint8_t> input = Slice(buffer, offset, size);

    // A whole block of fill when the size is already aligned, so decoding can always strip it.
    const std::size_t fill = BlockLength - input.size() % BlockLength;
    // Every byte starts as the fill value and the copy overwrites the front, which leaves the fill
    // at the end: 5 bytes get three bytes of 3, and 8 bytes get eight bytes of 8.
    std::vector<uint8_t> out(input.size() + fill, static_cast<uint8_t>(fill));
    std::copy(input.begin(), input.end(), out.begin());
    for (std::size_t at = 0; at < out.size(); at += BlockLength) _TeaEncrypt(out.data(), at, *_key);
    return out;
}

std::vector<uint8_t> Tea::Decode(std::span<const uint8_t> buffer, int offset, int size) const {
    if (!_key) throw std::invalid_argument("TEA key is null. Set 16 bytes key before decode.");
    if (size < 1) throw std::invalid_argument("TEA can't decode an empty buffer.");
    std::span<const uint8_t> input = Slice(buffer, offset, size);

    std::vector<uint8_t> out(input.begin(), input.end());
    // With 20 bytes only the first 16 are deciphered, and the fill is then read from byte 19 as it
    // came in.
    const std::size_t whole = out.size() - out.size() % BlockLength;
    for (std::size_t at = 0; at < whole; at += BlockLength) _TeaDecrypt(out.data(), at, *_key);

    // There is a last byte to read because sizes below 1 were refused above. A last byte of 3 in a
    // 16-byte result leaves 13 bytes.
    const uint8_t fill = out.back();
    // A fill longer than the data would leave a negative length; it is as corrupt as fill 0.
    if (fill < 1 || fill > BlockLength || fill > out.size()) {
        throw std::invalid_argument("TEA PKCS7 padding error.");
    }
    out.resize(out.size() - fill);
    return out;
}

void Tea::_TeaEncrypt(uint8_t* v, std::size_t offset, const KeyBytes& k) {
    uint32_t y = LoadLe(v + offset);
    uint32_t z = LoadLe(v + offset + 4);
    const uint32_t k0 = LoadLe(&k[0]), k1 = LoadLe(&k[4]), k2 = LoadLe(&k[8]), k3 = LoadLe(&k[12]);
    uint32_t sum = kDelta;
    // z is updated from the y just computed, so the two lines cannot be swapped. The sum grows
    // after its use, so the last round works with 32 times kDelta, the value the inverse starts
    // from. Overflow of the unsigned words wraps modulo 2^32 and is part of the cipher.
    for (int i = 0; i < kCycles; ++i) {
        y += ((z << 4) + k0) ^ (z + sum) ^ ((z >> 5) + k1);
        z += ((y << 4) + k2) ^ (y + sum) ^ ((y >> 5) + k3);
        sum += kDelta;
    }
    StoreLe(v + offset, y);
    StoreLe(v + offset + 4, z);
}

void Tea::_TeaDecrypt(uint8_t* v, std::size_t offset, const KeyBytes& k) {
    uint32_t y = LoadLe(v + offset);
    uint32_t z = LoadLe(v + offset + 4);
    const uint32_t k0 = LoadLe(&k[0]), k1 = LoadLe(&k[4]), k2 = LoadLe(&k[8]), k3 = LoadLe(&k[12]);
    uint32_t sum = kDecryptSum;
    // Undoes the rounds last to first, and z before y within a round: z was changed last, with the
    // y that is still in hand here. The sum is kDelta again in the final pass.
    for (int i = 0; i < kCycles; ++i) {
        z -= ((y << 4) + k2) ^ (y + sum) ^ ((y >> 5) + k3);
        y -= ((z << 4) + k0) ^ (z + sum) ^ ((z >> 5) + k1);
        sum -= kDelta;
    }
    StoreLe(v + offset, y);
    StoreLe(v + offset + 4, z);
}

}  // namespace host
