// Binary records to and from Lua values, as described by a format string of C-like fields.
#include <lua.hpp>

#include <cstdint>
#include <cstring>
#include <string>

#include "engine/lua/modules/Modules.h"

namespace {

constexpr int kNativeAlign = 8;  // what a double needs inside a C struct on our targets
constexpr size_t kMaxIntSize = 32;
constexpr size_t kMaxCount = 1u << 30;

struct Format {
    const char* p;
    bool little = true;
    size_t maxAlign = 1;
};

struct Option {
    char code = 0;
    size_t size = 0;  // 0 for the variable-size options ("s", "c0")
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A count after an option; `fallback` when none is written.
size_t ReadCount(lua_State* L, Format& f, size_t fallback) {
    if (!IsDigit(*f.p)) return fallback;
    size_t n = 0;
    while (IsDigit(*f.p)) {
        n = n * 10 + static_cast<size_t>(*f.p++ - '0');
        if (n > kMaxCount) luaL_error(L, "count too large in format");
    }
    return n;
}

size_t IntSize(lua_State* L, Format& f, size_t fallback) {
    size_t n = ReadCount(L, f, fallback);
    if (n < 1 || n > kMaxIntSize)
        luaL_error(L, "integral size %d is out of the range 1 to %d", static_cast<int>(n),
                   static_cast<int>(kMaxIntSize));
    return n;
}

// Reads the next value-bearing option, applying the settings ones on the way; false at the
// end of the format.
bool NextOption(lua_State* L, Format& f, Option& o) {
    for (;;) {
        char c = *f.p;
        if (c == '\0') return false;
        ++f.p;
        o.code = c;
        switch (c) {
            case ' ':
                continue;
            case '<':
            case '=':
                f.little = true;
                continue;
            case '>':
                f.little = false;
                continue;
            case '!': {
                size_t a = ReadCount(L, f, kNativeAlign);
                if (a == 0 || (a & (a - 1)) != 0)
                    luaL_error(L, "alignment %d is not a power of 2", static_cast<int>(a));
                f.maxAlign = a;
                continue;
            }
            case 'x':
            case 'b':
            case 'B':
                o.size = 1;
                return true;
            case 'h':
            case 'H':
                o.size = sizeof(short);
                return true;
            case 'l':
            case 'L':
                o.size = sizeof(long);
                return true;
            case 'T':
                o.size = sizeof(size_t);
                return true;
            case 'i':
            case 'I':
                o.size = IntSize(L, f, sizeof(int));
                return true;
            case 'f':
                o.size = sizeof(float);
                return true;
            case 'd':
                o.size = sizeof(double);
                return true;
            case 's':
                o.size = 0;
                return true;
            case 'c':
                o.size = ReadCount(L, f, 1);
                return true;
            default:
                luaL_error(L, "invalid format option '%c'", c);
        }
    }
}

// Padding before an option at offset `at`; strings are never aligned.
size_t Padding(lua_State* L, const Format& f, const Option& o, size_t at) {
    if (o.size == 0 || o.code == 'c' || o.code == 'x') return 0;
    size_t align = o.size < f.maxAlign ? o.size : f.maxAlign;
    if ((align & (align - 1)) != 0)
        luaL_error(L, "alignment %d for option '%c' is not a power of 2", static_cast<int>(align),
                   o.code);
    return (align - (at & (align - 1))) & (align - 1);
}

bool IsInteger(char c) {
    return std::strchr("bBhHlLTiI", c) != nullptr;
}
bool IsSigned(char c) {
    return c == 'b' || c == 'h' || c == 'l' || c == 'i';
}

// Bytes past the eighth extend the 64-bit value: all ones for a negative one, else zeros.
void PutBytes(std::string& out, uint64_t bits, size_t size, bool little) {
    char fill = static_cast<int64_t>(bits) < 0 ? '\xff' : '\0';
    for (size_t i = 0; i < size; ++i) {
        size_t byte = little ? i : size - 1 - i;  // significance of the byte written next
        out.push_back(byte < 8 ? static_cast<char>((bits >> (8 * byte)) & 0xff) : fill);
    }
}

// The low eight bytes of a wider integer; the rest only say its sign, which the eighth
// byte already holds.
uint64_t GetBytes(const char* at, size_t size, bool little) {
    uint64_t v = 0;
    for (size_t i = 0; i < size; ++i) {
        size_t byte = little ? i : size - 1 - i;
        if (byte >= 8) continue;
        v |= static_cast<uint64_t>(static_cast<unsigned char>(at[i])) << (8 * byte);
    }
    return v;
}

uint64_t IntegerBits(lua_State* L, int arg) {
    lua_Number n = luaL_checknumber(L, arg);
    if (n != n || n >= 18446744073709551616.0 || n < -9223372036854775808.0)
        luaL_argerror(L, arg, "integer out of range");
    if (n < 0) return static_cast<uint64_t>(static_cast<int64_t>(n));
    return static_cast<uint64_t>(n);
}

void PackString(lua_State* L, std::string& out, const Option& o, int arg) {
    size_t len = 0;
    const char* s = luaL_checklstring(L, arg, &len);
    if (o.code == 's') {
        luaL_argcheck(L, std::strlen(s) == len, arg, "string contains zeros");
        out.append(s, len);
        out.push_back('\0');
        return;
    }
    size_t n = o.size == 0 ? len : o.size;
    luaL_argcheck(L, len >= n, arg, "string too short");
    out.append(s, n);
}

int Pack(lua_State* L) {
    Format f{luaL_checkstring(L, 1)};
    std::string out;
    int arg = 2;
    Option o;
    while (NextOption(L, f, o)) {
        out.append(Padding(L, f, o, out.size()), '\0');
        if (o.code == 'x') {
            out.push_back('\0');
        } else if (IsInteger(o.code)) {
            PutBytes(out, IntegerBits(L, arg++), o.size, f.little);
        } else if (o.code == 'f') {
            float v = static_cast<float>(luaL_checknumber(L, arg++));
            uint32_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            PutBytes(out, bits, sizeof bits, f.little);
        } else if (o.code == 'd') {
            double v = luaL_checknumber(L, arg++);
            uint64_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            PutBytes(out, bits, sizeof bits, f.little);
        } else {
            PackString(L, out, o, arg++);
        }
    }
    lua_pushlstring(L, out.data(), out.size());
    return 1;
}

void NeedData(lua_State* L, size_t pos, size_t size, size_t len) {
    if (pos > len || size > len - pos) luaL_argerror(L, 2, "data string too short");
}

void PushInteger(lua_State* L, uint64_t bits, size_t size, bool isSigned) {
    if (isSigned) {
        if (size < 8 && (bits >> (8 * size - 1)) & 1) bits |= ~uint64_t{0} << (8 * size);
        lua_pushnumber(L, static_cast<lua_Number>(static_cast<int64_t>(bits)));
    } else {
        lua_pushnumber(L, static_cast<lua_Number>(bits));
    }
}

// Unpacks one option at `pos`, pushing its value; returns the size consumed.
size_t UnpackOne(lua_State* L, const Format& f, const Option& o, const char* data, size_t len,
                 size_t pos) {
    if (o.code == 's') {
        const void* end = pos <= len ? std::memchr(data + pos, '\0', len - pos) : nullptr;
        if (!end) luaL_argerror(L, 2, "unfinished string in data");
        size_t n = static_cast<const char*>(end) - (data + pos);
        lua_pushlstring(L, data + pos, n);
        return n + 1;
    }
    size_t size = o.size;
    if (o.code == 'c' && size == 0) {
        if (lua_gettop(L) < 4 || !lua_isnumber(L, -1))
            luaL_argerror(L, 1, "format 'c0' needs a previous size");
        lua_Number n = lua_tonumber(L, -1);
        lua_pop(L, 1);
        if (!(n >= 0 && n <= static_cast<lua_Number>(len)))
            luaL_argerror(L, 2, "data string too short");
        size = static_cast<size_t>(n);
    }
    NeedData(L, pos, size, len);
    const char* at = data + pos;
    if (o.code == 'c') {
        lua_pushlstring(L, at, size);
    } else if (o.code == 'f') {
        auto bits = static_cast<uint32_t>(GetBytes(at, 4, f.little));
        float v;
        std::memcpy(&v, &bits, sizeof v);
        lua_pushnumber(L, v);
    } else if (o.code == 'd') {
        uint64_t bits = GetBytes(at, 8, f.little);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        lua_pushnumber(L, v);
    } else if (o.code != 'x') {
        PushInteger(L, GetBytes(at, size, f.little), size, IsSigned(o.code));
    }
    return size;
}

int Unpack(lua_State* L) {
    Format f{luaL_checkstring(L, 1)};
    size_t len = 0;
    const char* data = luaL_checklstring(L, 2, &len);
    lua_Integer init = luaL_optinteger(L, 3, 1);
    luaL_argcheck(L, init >= 1, 3, "offset must be 1 or greater");
    lua_settop(L, 3);
    auto pos = static_cast<size_t>(init - 1);
    Option o;
    while (NextOption(L, f, o)) {
        pos += Padding(L, f, o, pos);
        luaL_checkstack(L, 2, "too many results to unpack");
        pos += UnpackOne(L, f, o, data, len, pos);
    }
    lua_pushnumber(L, static_cast<lua_Number>(pos + 1));
    return lua_gettop(L) - 3;
}

int Size(lua_State* L) {
    Format f{luaL_checkstring(L, 1)};
    size_t total = 0;
    Option o;
    while (NextOption(L, f, o)) {
        if (o.size == 0) luaL_argerror(L, 1, "options 's' and 'c0' have no fixed size");
        total += Padding(L, f, o, total) + o.size;
    }
    lua_pushnumber(L, static_cast<lua_Number>(total));
    return 1;
}

const luaL_Reg kFunctions[] = {
    {"pack", Pack},
    {"unpack", Unpack},
    {"size", Size},
    {nullptr, nullptr},
};

}  // namespace

extern "C" int luaopen_struct(lua_State* L) {
    luaL_register(L, "struct", kFunctions);
    return 1;
}
