/*
 * Writes and reads the protobuf wire encoding. The Put functions append to a string, while Reader
 * walks a byte range it does not own, so the buffer must outlive it and its sub-readers. A read
 * that returns false may already have moved the cursor, so callers that report a position save it
 * first.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace engine::lua::pb {

enum WireType {
    kVarint = 0,
    kFixed64 = 1,
    kBytes = 2,
    kGroupStart = 3,
    kGroupEnd = 4,
    kFixed32 = 5
};

// Writes seven bits per byte, lowest first, with the high bit set on all but the last: 300 becomes
// 0xAC 0x02. Ten bytes are enough for 64 bits.
inline void PutVarint(std::string& out, uint64_t v) {
    if (v < 0x80) {
        out.push_back(static_cast<char>(v));
        return;
    }
    char buf[10];
    int n = 0;
    while (v >= 0x80) {
        buf[n++] = static_cast<char>((v & 0x7f) | 0x80);
        v >>= 7;
    }
    buf[n++] = static_cast<char>(v);
    out.append(buf, n);
}

inline int VarintSize(uint64_t v) {
    int n = 1;
    while (v >= 0x80) {
        v >>= 7;
        ++n;
    }
    return n;
}

inline void PutFixed32(std::string& out, uint32_t v) {
    char buf[4];
    for (int i = 0; i < 4; ++i) buf[i] = static_cast<char>((v >> (8 * i)) & 0xff);
    out.append(buf, 4);
}

inline void PutFixed64(std::string& out, uint64_t v) {
    char buf[8];
    for (int i = 0; i < 8; ++i) buf[i] = static_cast<char>((v >> (8 * i)) & 0xff);
    out.append(buf, 8);
}

// Maps small negative numbers to small codes: 0, -1, 1, -2 become 0, 1, 2, 3. The right shift
// yields all ones for a negative value, which flips the bits.
inline uint64_t ZigZag(int64_t v) {
    return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}
inline int64_t UnZigZag(uint64_t v) {
    return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
}

// A cursor over wire bytes; every read checks the end and reports failure instead.
struct Reader {
    const uint8_t* p;
    const uint8_t* end;

    bool AtEnd() const { return p >= end; }
    size_t Left() const { return static_cast<size_t>(end - p); }

    // Stops after ten bytes, at shift 63, so a longer run of continuation bytes fails.
    bool Varint(uint64_t& v) {
        v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (p >= end) return false;
            uint8_t b = *p++;
            v |= static_cast<uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) return true;
        }
        return false;
    }
    bool Fixed32(uint32_t& v) {
        if (Left() < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
        p += 4;
        return true;
    }
    bool Fixed64(uint64_t& v) {
        if (Left() < 8) return false;
        v = 0;
        for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
        p += 8;
        return true;
    }
    // A length-delimited value, as a sub-reader.
    bool Bytes(Reader& sub) {
        uint64_t len = 0;
        // Comparing the length with what is left, before adding it to p, keeps a huge length from
        // forming a pointer past the end.
        if (!Varint(len) || len > Left()) return false;
        sub = Reader{p, p + len};
        p += len;
        return true;
    }
    // Skips a value of the given wire type; groups nest at most `depth` deep.
    bool Skip(int wireType, int field, int depth = 0) {
        uint64_t v = 0;
        uint32_t v32 = 0;
        Reader sub{};
        switch (wireType) {
            case kVarint:
                return Varint(v);
            case kFixed64:
                return Fixed64(v);
            case kBytes:
                return Bytes(sub);
            case kFixed32:
                return Fixed32(v32);
            case kGroupStart:
                if (depth > 100) return false;
                for (;;) {
                    uint64_t tag = 0;
                    if (!Varint(tag)) return false;
                    int wt = static_cast<int>(tag & 7);
                    // The end tag must carry the number of the group it closes: a group opened as
                    // field 5 fails on an end tag for field 6.
                    if (wt == kGroupEnd) return static_cast<int>(tag >> 3) == field;
                    if (!Skip(wt, static_cast<int>(tag >> 3), depth + 1)) return false;
                }
            default:
                return false;
        }
    }
};

}  // namespace engine::lua::pb
