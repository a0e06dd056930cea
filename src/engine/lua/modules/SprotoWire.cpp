#include "engine/lua/modules/SprotoWire.h"

namespace engine::lua::sproto {

bool ReadRecord(const uint8_t* p, size_t size, std::vector<WireField>& out, size_t& used) {
    out.clear();
    if (size < 2) return false;
    size_t count = ReadU16(p);
    size_t header = 2 + 2 * count;
    if (size < header) return false;
    size_t at = header;
    int tag = -1;
    for (size_t i = 0; i < count; ++i) {
        uint32_t v = ReadU16(p + 2 + 2 * i);
        if (v & 1) {
            tag += static_cast<int>((v + 1) / 2);
            continue;
        }
        WireField f;
        f.tag = ++tag;
        if (v != 0) {
            f.isInline = true;
            f.value = v / 2 - 1;
        } else {
            if (size - at < 4) return false;
            f.size = ReadU32(p + at);
            at += 4;
            if (size - at < f.size) return false;
            f.data = p + at;
            at += f.size;
        }
        out.push_back(f);
    }
    used = at;
    return true;
}

bool ReadInteger(const WireField& f, int64_t& value) {
    if (f.isInline) {
        value = f.value;
    } else if (f.size == 4) {
        value = static_cast<int32_t>(ReadU32(f.data));
    } else if (f.size == 8) {
        value = static_cast<int64_t>(ReadU64(f.data));
    } else {
        return false;
    }
    return true;
}

}  // namespace engine::lua::sproto
