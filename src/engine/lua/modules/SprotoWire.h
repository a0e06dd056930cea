#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine::lua::sproto {

// One field of an encoded record: either a small integer held in the header, or a slice of
// the data part.
struct WireField {
    int tag = 0;
    bool isInline = false;
    uint32_t value = 0;
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};

inline uint16_t ReadU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t ReadU64(const uint8_t* p) {
    return static_cast<uint64_t>(ReadU32(p)) | (static_cast<uint64_t>(ReadU32(p + 4)) << 32);
}
inline void PutU16(std::string& out, uint32_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>((v >> 8) & 0xff));
}
inline void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
inline void PutU64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Splits one record into its fields, in tag order. False when the bytes end early; `used`
// is then undefined, else the record's length (what follows it is not read).
bool ReadRecord(const uint8_t* p, size_t size, std::vector<WireField>& out, size_t& used);

// An integer field's value: inline, or a 4- or 8-byte data slice. False for any other shape.
bool ReadInteger(const WireField& f, int64_t& value);

}  // namespace engine::lua::sproto
