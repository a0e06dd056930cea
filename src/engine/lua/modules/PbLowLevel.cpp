// The low-level wire modules: a buffer that packs values, a slice that reads them, and the
// integer conversions between wire and script values.
#include "engine/lua/modules/PbLowLevel.h"

#include <lua.hpp>

#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/lua/modules/Modules.h"
#include "engine/lua/modules/PbCodec.h"
#include "engine/lua/modules/PbWire.h"

namespace engine::lua::pb {

namespace {

// These names key the metatables in the Lua registry. NewModule creates each metatable under its
// name, and the luaL_checkudata and luaL_testudata calls below compare against it, so creation and
// checks must use the same constant.
constexpr const char* kBufferMeta = "pb.Buffer";
constexpr const char* kSliceMeta = "pb.Slice";

// The low-level reads give 64-bit values as the main module's option says, as the
// conversions do.
Int64Mode Mode(lua_State* L) {
    // The option is read again for each value pushed, so a script that changes it or swaps the
    // current state sees the effect from the next value on.
    return CurrentState(L).options.int64;
}

// A value for a varint or fixed letter: numbers, and for the 64-bit letters "#..." text.
uint64_t CheckBits(lua_State* L, int arg, const char* type = nullptr) {
    // A null `type` selects the lenient reading, where any text ToInteger understands is taken.
    // With a type name, a string must also look like a number to Lua, so "12" passes and "#12" is
    // refused with that name in the message.
    uint64_t bits = 0;
    int t = lua_type(L, arg);
    if (t == LUA_TNUMBER) {
        lua_Number n = lua_tonumber(L, arg);
        // A number can still fail here when ToInteger finds no integer for it; the value read
        // above serves the message.
        if (!ToInteger(L, arg, bits))
            luaL_error(L, "number has no integer representation: %f", n);
        return bits;
    }
    if (t == LUA_TSTRING && !type) {
        if (!ToInteger(L, arg, bits)) luaL_error(L, "integer format error: '%s'", lua_tostring(L, arg));
        return bits;
    }
    if (t == LUA_TSTRING && lua_isnumber(L, arg) && ToInteger(L, arg, bits)) return bits;
    if (type)
        luaL_error(L, "number expected for type '%s', got %s", type, luaL_typename(L, arg));
    luaL_error(L, "number/string expected, got %s", luaL_typename(L, arg));
    // Not reached, since luaL_error does not return; it is here to give every path a return value.
    return 0;
}

// The flag passed on makes the top bit count as a sign; PushUnsigned passes the same 64 bits with
// it cleared.
void PushSigned(lua_State* L, int64_t v) {
    PushInteger(L, static_cast<uint64_t>(v), true, Mode(L));
}
void PushUnsigned(lua_State* L, uint64_t v) {
    PushInteger(L, v, false, Mode(L));
}

// ---- packing ------------------------------------------------------------------------------

uint32_t FloatBits(float f) {
    // Copying the bytes reads the representation without breaking the aliasing rules, and converts
    // nothing: 1.0f gives 0x3F800000, not 1.
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

uint64_t DoubleBits(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

// Packs the arguments from `arg` on as `fmt` says; returns the next unused argument.
int PackFormat(lua_State* L, std::string& out, const char* fmt, int arg) {
    // Offsets in `out` where each '(' still open began, innermost last.
    std::vector<size_t> opens;
    for (const char* p = fmt; *p; ++p) {
        switch (*p) {
            case ' ':
                break;
            case 'v':
            case 'I':
            case 'U':
                // The varint carries all 64 bits as they are, so the signed and unsigned letters
                // need no separate code when packing; they part ways in UnpackFormat.
                PutVarint(out, CheckBits(L, arg++));
                break;
            case 'd':
                PutFixed32(out, static_cast<uint32_t>(CheckBits(L, arg++)));
                break;
            case 'x':
                PutFixed32(out, static_cast<uint32_t>(CheckBits(L, arg++, "fixed32")));
                break;
            case 'y':
                PutFixed32(out, static_cast<uint32_t>(CheckBits(L, arg++, "sfixed32")));
                break;
            case 'q':
            case 'X':
            case 'Y':
                PutFixed64(out, CheckBits(L, arg++));
                break;
            case 'i':
            case 'e':
                // The low 32 bits are taken as signed and then widened with their sign, so -1
                // becomes 64 set bits and takes ten varint bytes. Widening without the sign would
                // write five bytes that a 64-bit reader takes for 4294967295.
                PutVarint(out, static_cast<uint64_t>(static_cast<int64_t>(
                                   static_cast<int32_t>(CheckBits(L, arg++, "int32")))));
                break;
            case 'u':
                // Cutting to 32 bits without sign extension keeps the varint to five bytes at
                // most.
                PutVarint(out, static_cast<uint32_t>(CheckBits(L, arg++, "uint32")));
                break;
            case 'j':
                // ZigZag folds the sign into the lowest bit, so small negative numbers stay short:
                // -1 is written as 1, 1 as 2 and -2 as 3.
                PutVarint(out, ZigZag(static_cast<int32_t>(CheckBits(L, arg++, "sint32"))));
                break;
            case 'J':
                PutVarint(out, ZigZag(static_cast<int64_t>(CheckBits(L, arg++))));
                break;
            case 'b':
                // Lua truth decides, so the number 0 and the empty string both write 1; nil, false
                // and a missing argument write 0.
                PutVarint(out, lua_toboolean(L, arg++) ? 1 : 0);
                break;
            case 'f':
                PutFixed32(out, FloatBits(static_cast<float>(luaL_checknumber(L, arg++))));
                break;
            case 'F':
                PutFixed64(out, DoubleBits(luaL_checknumber(L, arg++)));
                break;
            case 's':
            case 't':
            case 'c': {
                size_t len = 0;
                const char* s = luaL_checklstring(L, arg++, &len);
                // 's' and 't' put the byte count in front, while 'c' writes the bare bytes, so
                // whoever reads them back must supply the length as an argument.
                if (*p != 'c') PutVarint(out, len);
                out.append(s, len);
                break;
            }
            case '#': {
                // The length of what follows a 1-based offset, put in front of it.
                lua_Number at = luaL_checknumber(L, arg++);
                // Written as a negated range so that NaN, which fails both comparisons, is refused
                // too. The check must come before the cast below, as converting a negative or
                // oversized number to size_t is undefined.
                if (!(at >= 0 && at <= static_cast<lua_Number>(out.size())))
                    luaL_error(L, "encode bytes fail");
                // The argument is the number of bytes left in front of the new prefix. With 5
                // bytes held and an argument of 2, the last 3 bytes are measured and a 3 is
                // inserted at index 2. `out` is the whole buffer for b:pack, so bytes from earlier
                // calls can be wrapped as well.
                auto start = static_cast<size_t>(at);
                std::string len;
                PutVarint(len, out.size() - start);
                out.insert(start, len);
                break;
            }
            case '(':
                // Nothing is written yet, because the size of the length varint depends on the
                // bytes that follow; ')' inserts it once they are known.
                opens.push_back(out.size());
                break;
            case ')': {
                if (opens.empty()) luaL_error(L, "unexpected ')' in format");
                // Groups close innermost first. The insertion shifts only bytes at or after this
                // start, and the outer starts still in `opens` are no greater, so they remain
                // correct. For "(vv)" with 1 and 300 the body is 01 AC 02, and the result is 03 01
                // AC 02.
                size_t start = opens.back();
                opens.pop_back();
                std::string len;
                PutVarint(len, out.size() - start);
                out.insert(start, len);
                break;
            }
            default:
                luaL_error(L, "invalid formater: '%c'", *p);
        }
    }
    if (!opens.empty()) luaL_error(L, "unmatch '(' in format");
    return arg;
}

// ---- reading ------------------------------------------------------------------------------

struct View {
    // Offsets into the data being read, with `end` exclusive and `pos` the cursor between the two
    // bounds. As they are not pointers, they do not depend on where the bytes are stored.
    size_t start = 0, pos = 0, end = 0;
};

// Offsets count from 1 at the start of the view.
[[noreturn]] void Truncated(lua_State* L, char letter, size_t offset) {
    // The groups follow the reader each letter uses in UnpackFormat, so a new letter there that is
    // not a varint needs a place here too.
    const char* what = std::strchr("dxyf", letter) ? "fixed32 value"
                       : std::strchr("qXYF", letter) ? "fixed64 value"
                       : std::strchr("st", letter)   ? "bytes value"
                       : letter == 'c'               ? "sub string"
                                                     : "varint value";
    // `offset` arrives counted from 0, and the message adds 1 to match what '@' reports.
    luaL_error(L, "invalid %s at offset %d", what, static_cast<int>(offset) + 1);
    __builtin_unreachable();
}

// Reads `fmt` from the view, pushing a value per letter; extra arguments from `arg` on serve
// the letters that take one. At the end of the data the remaining letters give nil.
int UnpackFormat(lua_State* L, const uint8_t* data, View& v, const char* fmt, int arg) {
    int pushed = 0;
    for (const char* p = fmt; *p; ++p) {
        // Each letter leaves at most one value, but the format can be longer than the stack space
        // Lua guarantees to a C function, so room is made on every round.
        luaL_checkstack(L, 2, "too many values to unpack");
        // Built anew for each letter, so a cursor moved by '*' or '+' or advanced by the previous
        // read is picked up here.
        Reader r{data + v.pos, data + v.end};
        char c = *p;
        if (c == ' ') continue;
        if (c == '@') {
            lua_pushnumber(L, static_cast<lua_Number>(v.pos - v.start + 1));
            ++pushed;
            continue;
        }
        if (c == '*' || c == '+') {
            lua_Number n = luaL_checknumber(L, arg++);
            // '*' takes a 1-based position in the view and '+' a distance from the cursor. In a
            // view starting at 10, '*' with 3 gives 10 - 1 + 3 = 12, its third byte. Working in
            // lua_Number lets the sum go below zero before it is clamped.
            lua_Number base =
                c == '*' ? static_cast<lua_Number>(v.start) - 1 : static_cast<lua_Number>(v.pos);
            lua_Number to = base + n;
            // The negated test also sends NaN to the start of the view. Both clamps must precede
            // the cast to size_t, and they keep the cursor from leaving the view that SliceEnter
            // set up.
            if (!(to >= static_cast<lua_Number>(v.start))) to = static_cast<lua_Number>(v.start);
            if (to > static_cast<lua_Number>(v.end)) to = static_cast<lua_Number>(v.end);
            v.pos = static_cast<size_t>(to);
            continue;
        }
        // Tested after the cursor letters, so '@', '*' and '+' still work at the end of the view,
        // and '*' can move back to data that the next letters read.
        if (r.AtEnd()) {
            lua_pushnil(L);
            ++pushed;
            continue;
        }
        uint64_t u = 0;
        uint32_t u32 = 0;
        bool ok = true;
        switch (c) {
            case 'v':
            case 'I':
                // In each case a value is pushed just when the read succeeds; otherwise `ok` is
                // false and the check after the switch raises the error.
                if ((ok = r.Varint(u))) PushSigned(L, static_cast<int64_t>(u));
                break;
            case 'U':
                if ((ok = r.Varint(u))) PushUnsigned(L, u);
                break;
            case 'i':
            case 'e':
                // Keeps the low 32 bits, which undoes the sign extension of PackFormat: the
                // ten-byte varint of -1 comes back as -1.
                if ((ok = r.Varint(u))) lua_pushnumber(L, static_cast<int32_t>(u));
                break;
            case 'u':
                if ((ok = r.Varint(u))) lua_pushnumber(L, static_cast<uint32_t>(u));
                break;
            case 'j':
                if ((ok = r.Varint(u))) lua_pushnumber(L, static_cast<int32_t>(UnZigZag(u)));
                break;
            case 'J':
                if ((ok = r.Varint(u))) PushSigned(L, UnZigZag(u));
                break;
            case 'b':
                // Any nonzero varint is true, not just 1.
                if ((ok = r.Varint(u))) lua_pushboolean(L, u != 0);
                break;
            case 'd':
            case 'x':
                if ((ok = r.Fixed32(u32))) lua_pushnumber(L, u32);
                break;
            case 'y':
                if ((ok = r.Fixed32(u32))) lua_pushnumber(L, static_cast<int32_t>(u32));
                break;
            case 'q':
            case 'Y':
                if ((ok = r.Fixed64(u))) PushSigned(L, static_cast<int64_t>(u));
                break;
            case 'X':
                if ((ok = r.Fixed64(u))) PushUnsigned(L, u);
                break;
            case 'f':
                if ((ok = r.Fixed32(u32))) {
                    float f;
                    std::memcpy(&f, &u32, sizeof f);
                    lua_pushnumber(L, f);
                }
                break;
            case 'F':
                if ((ok = r.Fixed64(u))) {
                    double d;
                    std::memcpy(&d, &u, sizeof d);
                    lua_pushnumber(L, d);
                }
                break;
            case 's':
            case 't': {
                // `sub` points into the same data and holds no copy; lua_pushlstring makes the
                // copy Lua keeps.
                Reader sub{};
                if ((ok = r.Bytes(sub)))
                    lua_pushlstring(L, reinterpret_cast<const char*>(sub.p), sub.Left());
                break;
            }
            case 'c': {
                lua_Number n = luaL_checknumber(L, arg++);
                // Compared as lua_Number before the cast, so a negative, NaN or overlong length
                // ends in the error below and not in a read past the view.
                ok = n >= 0 && n <= static_cast<lua_Number>(r.Left());
                if (ok) {
                    auto len = static_cast<size_t>(n);
                    lua_pushlstring(L, reinterpret_cast<const char*>(r.p), len);
                    r.p += len;
                }
                break;
            }
            default:
                luaL_error(L, "invalid formater: '%c'", c);
        }
        // The cursor has not moved yet, so the offset names the first byte of the value that
        // failed, and a slice stays in front of it.
        if (!ok) Truncated(L, c, v.pos - v.start);
        v.pos = static_cast<size_t>(r.p - data);
        ++pushed;
    }
    return pushed;
}

// A 1-based inclusive range of a string of `len` bytes, negative counting from its end.
void Range(lua_State* L, int arg, size_t len, size_t& from, size_t& to) {
    // The arithmetic stays in floating point until both ends are clamped, so huge or negative
    // arguments cannot wrap. For 5 bytes, -3 and -1 become 3 and 5, giving from = 2 and to = 5. A
    // start of 4 with an end of 2 gives the empty range 3, 3.
    auto n = static_cast<lua_Number>(len);
    lua_Number i = luaL_optnumber(L, arg, 1);
    lua_Number j = luaL_optnumber(L, arg + 1, n);
    if (i != i) i = 1;
    if (j != j) j = n;
    if (i < 0) i += n + 1;
    if (j < 0) j += n + 1;
    if (i < 1) i = 1;
    // One past the end is allowed as a start, so that an empty range at the very end can be
    // expressed and `from` can equal `len`.
    if (i > n + 1) i = n + 1;
    if (j > n) j = n;
    from = static_cast<size_t>(i) - 1;
    to = j < i ? from : static_cast<size_t>(j);
}

std::string Hex(const char* s, size_t len) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(len * 3);
    for (size_t i = 0; i < len; ++i) {
        if (i) out.push_back(' ');
        // Without the cast a byte of 0x80 or more could be negative as a char, and the shift below
        // would give a negative index into `digits`.
        auto b = static_cast<unsigned char>(s[i]);
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

// ---- buffer -------------------------------------------------------------------------------

std::string& CheckBuffer(lua_State* L, int arg) {
    // Returns a reference into the userdata, so the value must stay reachable from Lua, as an
    // argument on the stack is, while it is in use.
    return *static_cast<std::string*>(luaL_checkudata(L, arg, kBufferMeta));
}

void AppendArgs(lua_State* L, std::string& b, int from) {
    for (int i = from; i <= lua_gettop(L); ++i) {
        size_t len = 0;
        // Buffers are tried first because luaL_checklstring raises an error for userdata.
        // Everything else must be a string or a number, which Lua converts to its text.
        if (auto* other = static_cast<std::string*>(luaL_testudata(L, i, kBufferMeta))) {
            b += *other;
            continue;
        }
        const char* s = luaL_checklstring(L, i, &len);
        b.append(s, len);
    }
}

int BufferNew(lua_State* L) {
    // Called as buffer.new(...) or buffer(...): skip the module table.
    int first = lua_istable(L, 1) ? 2 : 1;
    // Lua owns the memory, and placement new builds the string inside it. The metatable is set
    // before AppendArgs can raise an error over a bad argument, so BufferGc destroys the string in
    // that case too.
    auto* b = new (lua_newuserdata(L, sizeof(std::string))) std::string();
    luaL_getmetatable(L, kBufferMeta);
    lua_setmetatable(L, -2);
    // Moves the new buffer below the arguments, which then run from first + 1 to the top as
    // AppendArgs expects; lua_settop afterwards drops them and leaves the buffer as the result.
    lua_insert(L, first);
    AppendArgs(L, *b, first + 1);
    lua_settop(L, first);
    return 1;
}

int BufferGc(lua_State* L) {
    // Runs the destructor alone, as the block itself belongs to Lua and is freed by the collector.
    CheckBuffer(L, 1).~basic_string();
    return 0;
}

int BufferReset(lua_State* L) {
    std::string& b = CheckBuffer(L, 1);
    b.clear();
    AppendArgs(L, b, 2);
    lua_settop(L, 1);
    return 1;
}

int BufferLen(lua_State* L) {
    lua_pushnumber(L, static_cast<lua_Number>(CheckBuffer(L, 1).size()));
    return 1;
}

int BufferToString(lua_State* L) {
    lua_pushfstring(L, "pb.Buffer: %p", lua_touserdata(L, 1));
    return 1;
}

// Called on a buffer, or at module level on any string, buffer or slice.
int BufferResult(lua_State* L) {
    return Result(L);
}

int BufferToHex(lua_State* L) {
    return ToHex(L);
}

// b:pack(fmt, ...) appends to the buffer; buffer.pack(fmt, ...) returns a string.
int BufferPack(lua_State* L) {
    // One function serves both tables, and the first argument decides: anything but a buffer is
    // taken as the format of the string version.
    if (!luaL_testudata(L, 1, kBufferMeta)) return PackToString(L);
    std::string& b = CheckBuffer(L, 1);
    PackFormat(L, b, luaL_checkstring(L, 2), 3);
    // Leaves the buffer itself as the result, so calls can be chained.
    lua_settop(L, 1);
    return 1;
}

// ---- slice --------------------------------------------------------------------------------

struct Slice {
    // The slice owns a copy of its bytes, so it does not depend on the Lua string it came from.
    // `views` is a stack with the current view last, and its offsets count from the start of
    // `data`, not from the enclosing view.
    std::string data;
    std::vector<View> views;
};

Slice& CheckSlice(lua_State* L, int arg) {
    return *static_cast<Slice*>(luaL_checkudata(L, arg, kSliceMeta));
}

void ResetSlice(lua_State* L, Slice& s, int arg) {
    s.views.clear();
    s.data.clear();
    if (!lua_isnoneornil(L, arg)) {
        size_t len = 0;
        const char* d = luaL_checklstring(L, arg, &len);
        size_t from = 0, to = 0;
        // The range follows the data in the arguments. The bytes outside it are not copied, so
        // offset 1 of the slice is the first byte of the range.
        Range(L, arg + 1, len, from, to);
        s.data.assign(d + from, to - from);
    }
    s.views.push_back(View{0, 0, s.data.size()});
}

int SliceNew(lua_State* L) {
    int first = lua_istable(L, 1) ? 2 : 1;
    // Missing arguments become nil here. Otherwise the userdata pushed next could land in the
    // place of a range argument, and Range would refuse it as not a number.
    lua_settop(L, first + 2);  // the data and its range, before the new slice
    auto* s = new (lua_newuserdata(L, sizeof(Slice))) Slice();
    // Set before ResetSlice reads the arguments, so that SliceGc destroys the object if one of
    // them raises an error.
    luaL_getmetatable(L, kSliceMeta);
    lua_setmetatable(L, -2);
    ResetSlice(L, *s, first);
    return 1;
}

int SliceGc(lua_State* L) {
    CheckSlice(L, 1).~Slice();
    return 0;
}

int SliceReset(lua_State* L) {
    ResetSlice(L, CheckSlice(L, 1), 2);
    lua_settop(L, 1);
    return 1;
}

int SliceLevel(lua_State* L) {
    Slice& s = CheckSlice(L, 1);
    if (lua_isnoneornil(L, 2)) {
        lua_pushnumber(L, static_cast<lua_Number>(s.views.size()));
        return 1;
    }
    lua_Number n = luaL_checknumber(L, 2);
    if (n < 0) n += static_cast<lua_Number>(s.views.size()) + 1;  // -1 is the current level
    // A level outside the stack, or NaN, returns no values at all and raises no error.
    if (!(n >= 1 && n <= static_cast<lua_Number>(s.views.size()))) return 0;
    const View& v = s.views[static_cast<size_t>(n) - 1];
    // Cursor and start are turned into 1-based positions in the whole data. `end` needs no change,
    // since an exclusive 0-based end equals an inclusive 1-based one.
    lua_pushnumber(L, static_cast<lua_Number>(v.pos + 1));
    lua_pushnumber(L, static_cast<lua_Number>(v.start + 1));
    lua_pushnumber(L, static_cast<lua_Number>(v.end));
    return 3;
}

// Enters the length-delimited value at the cursor, or the given range of the current view.
int SliceEnter(lua_State* L) {
    Slice& s = CheckSlice(L, 1);
    View& v = s.views.back();
    View inner;
    if (lua_isnoneornil(L, 2)) {
        const auto* data = reinterpret_cast<const uint8_t*>(s.data.data());
        Reader r{data + v.pos, data + v.end};
        Reader sub{};
        if (!r.Bytes(sub))
            luaL_error(L, "bytes wireformat expected at offset %d", static_cast<int>(v.pos - v.start) + 1);
        // Pointers are turned back into offsets of `data`, the form views are kept in. For the
        // bytes 03 61 62 63 64 with the cursor at 0, the inner view is 1 to 4 and the outer cursor
        // moves to 4.
        inner.start = inner.pos = static_cast<size_t>(sub.p - data);
        inner.end = static_cast<size_t>(sub.end - data);
        // The outer cursor passes the value now, so that after SliceLeave reading goes on behind
        // it. It must happen before push_back, which may reallocate the vector and leave `v`
        // dangling.
        v.pos = inner.end;
    } else {
        // The range counts within the current view, not from its cursor, and entering it leaves
        // that cursor where it was.
        size_t from = 0, to = 0;
        Range(L, 2, v.end - v.start, from, to);
        inner.start = inner.pos = v.start + from;
        inner.end = v.start + to;
    }
    s.views.push_back(inner);
    lua_settop(L, 1);
    return 1;
}

int SliceLeave(lua_State* L) {
    Slice& s = CheckSlice(L, 1);
    // Levels are popped down to the outermost view, which stays because the other methods use
    // views.back() without a check. With three levels, leave(3) pops two; asking for more than
    // exist is an error, and zero or less pops nothing.
    lua_Number n = luaL_optnumber(L, 2, 1);
    if (n > static_cast<lua_Number>(s.views.size()))
        luaL_error(L, "level (%d) exceed max level %d", static_cast<int>(n),
                   static_cast<int>(s.views.size()));
    while (n-- > 0 && s.views.size() > 1) s.views.pop_back();
    lua_settop(L, 1);
    // The slice and the depth that remains are both returned.
    lua_pushnumber(L, static_cast<lua_Number>(s.views.size()));
    return 2;
}

// s:unpack(fmt, ...) reads on from the cursor; slice.unpack(data, fmt, ...) reads any
// string, buffer or slice from its start.
int SliceUnpack(lua_State* L) {
    if (!luaL_testudata(L, 1, kSliceMeta)) return UnpackString(L);
    Slice& s = CheckSlice(L, 1);
    const char* fmt = luaL_checkstring(L, 2);
    // The current view is passed by reference, so the cursor it reaches is kept for the next call.
    return UnpackFormat(L, reinterpret_cast<const uint8_t*>(s.data.data()), s.views.back(), fmt, 3);
}

int SliceLen(lua_State* L) {
    const View& v = CheckSlice(L, 1).views.back();
    // Gives the bytes left after the cursor, then the cursor as a 1-based position in the view.
    // The `#` operator calls this as __len and takes the first value alone.
    lua_pushnumber(L, static_cast<lua_Number>(v.end - v.pos));
    lua_pushnumber(L, static_cast<lua_Number>(v.pos - v.start + 1));
    return 2;
}

int SliceResult(lua_State* L) {
    Slice& s = CheckSlice(L, 1);
    const View& v = s.views.back();
    size_t from = 0, to = 0;
    // The range covers the whole current view, including bytes already read. ToBytes, used by the
    // module-level Result, starts at the cursor instead.
    Range(L, 2, v.end - v.start, from, to);
    lua_pushlstring(L, s.data.data() + v.start + from, to - from);
    return 1;
}

int SliceToHex(lua_State* L) {
    Slice& s = CheckSlice(L, 1);
    const View& v = s.views.back();
    size_t from = 0, to = 0;
    Range(L, 2, v.end - v.start, from, to);
    std::string hex = Hex(s.data.data() + v.start + from, to - from);
    lua_pushlstring(L, hex.data(), hex.size());
    return 1;
}

int SliceToString(lua_State* L) {
    lua_pushfstring(L, "pb.Slice: %p", lua_touserdata(L, 1));
    return 1;
}

// ---- conversions --------------------------------------------------------------------------

// The varint bits of an int32, which are those of its 64-bit sign extension.
int EncodeInt32(lua_State* L) {
    // Keeps the low 32 bits and widens them with their sign, the same steps as letter 'i' in
    // PackFormat, so 4294967295 and -1 give the same bits.
    PushUnsigned(L, static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(CheckBits(L, 1)))));
    return 1;
}
int EncodeUint32(lua_State* L) {
    // Cutting to the low 32 bits is the whole conversion in both directions, so the table below
    // lists this for encode_uint32 and decode_uint32 alike.
    lua_pushnumber(L, static_cast<uint32_t>(CheckBits(L, 1)));
    return 1;
}
int DecodeInt32(lua_State* L) {
    // Reads the low 32 bits as signed, so 4294967295 becomes -1.
    lua_pushnumber(L, static_cast<int32_t>(CheckBits(L, 1)));
    return 1;
}
int EncodeSint32(lua_State* L) {
    // The result of an int32 fits 32 bits, the lowest value giving 4294967295, so a plain number
    // holds it and the int64 option is not consulted.
    lua_pushnumber(L, static_cast<uint32_t>(ZigZag(static_cast<int32_t>(CheckBits(L, 1)))));
    return 1;
}
int DecodeSint32(lua_State* L) {
    // The upper half is cut off before the zigzag is undone, so it cannot affect the result: 3
    // becomes -2.
    lua_pushnumber(L, static_cast<int32_t>(UnZigZag(static_cast<uint32_t>(CheckBits(L, 1)))));
    return 1;
}
int EncodeSint64(lua_State* L) {
    PushUnsigned(L, ZigZag(static_cast<int64_t>(CheckBits(L, 1))));
    return 1;
}
int DecodeSint64(lua_State* L) {
    PushSigned(L, UnZigZag(CheckBits(L, 1)));
    return 1;
}
int EncodeFloat(lua_State* L) {
    // The value is first rounded to float precision, and then its bit pattern is returned as a
    // number: 1.0 gives 1065353216.
    lua_pushnumber(L, FloatBits(static_cast<float>(luaL_checknumber(L, 1))));
    return 1;
}
int DecodeFloat(lua_State* L) {
    auto bits = static_cast<uint32_t>(CheckBits(L, 1));
    float f;
    std::memcpy(&f, &bits, sizeof f);
    lua_pushnumber(L, f);
    return 1;
}
int EncodeDouble(lua_State* L) {
    // A double's pattern needs all 64 bits, so it goes through PushSigned and the int64 option
    // decides its form.
    PushSigned(L, static_cast<int64_t>(DoubleBits(luaL_checknumber(L, 1))));
    return 1;
}
int DecodeDouble(lua_State* L) {
    uint64_t bits = CheckBits(L, 1);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    lua_pushnumber(L, d);
    return 1;
}

void NewModule(lua_State* L, const char* name, const luaL_Reg* functions, const char* meta,
               const luaL_Reg* methods, lua_CFunction constructor) {
    // luaL_newmetatable leaves the metatable on the stack whether it is new or was registered
    // before, hence the pop below in both cases; the methods are filled in just the first time.
    if (meta && luaL_newmetatable(L, meta)) {
        luaL_register(L, nullptr, methods);
        // The metatable becomes its own __index, so one list supplies both the methods and
        // metamethods such as __gc.
        lua_pushvalue(L, -1);
        lua_setfield(L, -2, "__index");
    }
    if (meta) lua_pop(L, 1);
    lua_newtable(L);
    luaL_register(L, nullptr, functions);
    if (constructor) {
        lua_createtable(L, 0, 1);
        // Lua passes the called table as the first argument of __call, which is why BufferNew and
        // SliceNew skip a leading table.
        lua_pushcfunction(L, constructor);
        lua_setfield(L, -2, "__call");
        lua_setmetatable(L, -2);
    }
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaded");
    // Stores the module in package.loaded, where require finds it. The pop then removes `package`
    // and `loaded` and leaves the module on top for the luaopen function to return.
    lua_pushvalue(L, -3);
    lua_setfield(L, -2, name);
    lua_pop(L, 2);
}

// "delete" is the same as "reset": it empties the object, which stays usable, and the object
// itself goes when Lua collects it.
const luaL_Reg kBufferMethods[] = {
    {"reset", BufferReset},   {"len", BufferLen},     {"__len", BufferLen},
    {"result", BufferResult}, {"tohex", BufferToHex}, {"pack", BufferPack},
    {"delete", BufferReset},  {"__gc", BufferGc},     {"__tostring", BufferToString},
    {nullptr, nullptr},
};
const luaL_Reg kBufferFunctions[] = {
    {"new", BufferNew},       {"reset", BufferReset}, {"len", BufferLen},
    {"result", BufferResult}, {"tohex", BufferToHex}, {"pack", BufferPack},
    {"delete", BufferReset},  {nullptr, nullptr},
};
const luaL_Reg kSliceMethods[] = {
    {"reset", SliceReset},  {"level", SliceLevel},   {"enter", SliceEnter},
    {"leave", SliceLeave},  {"unpack", SliceUnpack}, {"len", SliceLen},
    {"__len", SliceLen},    {"result", SliceResult}, {"tohex", SliceToHex},
    {"delete", SliceReset}, {"__gc", SliceGc},       {"__tostring", SliceToString},
    {nullptr, nullptr},
};
const luaL_Reg kSliceFunctions[] = {
    {"new", SliceNew},     {"reset", SliceReset},   {"level", SliceLevel}, {"enter", SliceEnter},
    {"leave", SliceLeave}, {"unpack", SliceUnpack}, {"len", SliceLen},     {"result", SliceResult},
    {"tohex", SliceToHex}, {"delete", SliceReset},  {nullptr, nullptr},
};
const luaL_Reg kConvFunctions[] = {
    {"encode_int32", EncodeInt32},
    {"encode_uint32", EncodeUint32},
    {"decode_uint32", EncodeUint32},
    {"decode_int32", DecodeInt32},
    {"encode_sint32", EncodeSint32},
    {"decode_sint32", DecodeSint32},
    {"encode_sint64", EncodeSint64},
    {"decode_sint64", DecodeSint64},
    {"encode_float", EncodeFloat},
    {"decode_float", DecodeFloat},
    {"encode_double", EncodeDouble},
    {"decode_double", DecodeDouble},
    {nullptr, nullptr},
};

}  // namespace

int PackToString(lua_State* L) {
    std::string out;
    // The format is the first argument here, so the values begin at 2; in b:pack the buffer comes
    // first and they begin at 3.
    PackFormat(L, out, luaL_checkstring(L, 1), 2);
    lua_pushlstring(L, out.data(), out.size());
    return 1;
}

int UnpackString(lua_State* L) {
    size_t len = 0;
    const char* data = nullptr;
    if (!ToBytes(L, 1, data, len))
        luaL_error(L, "string/buffer/slice expected, got %s", luaL_typename(L, 1));
    const char* fmt = luaL_checkstring(L, 2);
    // A temporary view over the bytes ToBytes found. For a slice these run from its cursor to the
    // end of its current view, offsets count from that cursor, and the slice's own cursor does not
    // move.
    View v{0, 0, len};
    return UnpackFormat(L, reinterpret_cast<const uint8_t*>(data), v, fmt, 3);
}

bool ToBytes(lua_State* L, int index, const char*& data, size_t& size) {
    // The exact type is tested because lua_tolstring would also accept a number and change it to a
    // string in place on the stack. The pointer handed out in each branch is borrowed: it holds
    // while the value stays reachable and unmodified. On false, `data` and `size` are left as they
    // were.
    if (lua_type(L, index) == LUA_TSTRING) {
        data = lua_tolstring(L, index, &size);
        return true;
    }
    if (auto* b = static_cast<std::string*>(luaL_testudata(L, index, kBufferMeta))) {
        data = b->data();
        size = b->size();
        return true;
    }
    if (auto* s = static_cast<Slice*>(luaL_testudata(L, index, kSliceMeta))) {
        const View& v = s->views.back();
        data = s->data.data() + v.pos;
        size = v.end - v.pos;
        return true;
    }
    return false;
}

std::string* TestBuffer(lua_State* L, int index) {
    // Gives null for any other value and raises no error. The string belongs to the userdata, so
    // the pointer must not outlive it.
    return static_cast<std::string*>(luaL_testudata(L, index, kBufferMeta));
}

void PushSlice(lua_State* L, const char* data, size_t size) {
    auto* s = new (lua_newuserdata(L, sizeof(Slice))) Slice();
    // The metatable is set before the bytes are copied in, so the collector can already destroy
    // the slice; the copy means the caller's bytes need not outlive this call.
    luaL_getmetatable(L, kSliceMeta);
    lua_setmetatable(L, -2);
    s->data.assign(data, size);
    s->views.push_back(View{0, 0, size});
}

int Result(lua_State* L) {
    size_t len = 0;
    const char* s = nullptr;
    if (!ToBytes(L, 1, s, len))
        luaL_error(L, "string/buffer/slice expected, got %s", luaL_typename(L, 1));
    size_t from = 0, to = 0;
    Range(L, 2, len, from, to);
    // The range is applied to what ToBytes returned, so for a slice position 1 is the cursor.
    lua_pushlstring(L, s + from, to - from);
    return 1;
}

int ToHex(lua_State* L) {
    size_t len = 0;
    const char* s = nullptr;
    if (!ToBytes(L, 1, s, len))
        luaL_error(L, "string/buffer/slice expected, got %s", luaL_typename(L, 1));
    size_t from = 0, to = 0;
    Range(L, 2, len, from, to);
    std::string hex = Hex(s + from, to - from);
    lua_pushlstring(L, hex.data(), hex.size());
    return 1;
}

int FromHex(lua_State* L) {
    size_t len = 0;
    const char* s = luaL_checklstring(L, 1, &len);
    std::string out;
    // The first digit of a pair waiting for its second, or -1 when none is.
    int high = -1;
    for (size_t i = 0; i < len; ++i) {
        char c = s[i];
        int d = (c >= '0' && c <= '9')   ? c - '0'
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                         : -1;
        // Anything that is not a hex digit is skipped without ending the pair, so "0A FF", "0aff"
        // and "0 A F F" all give the same two bytes. A last digit without a partner adds nothing.
        if (d < 0) continue;
        if (high < 0) {
            high = d;
        } else {
            out.push_back(static_cast<char>((high << 4) | d));
            high = -1;
        }
    }
    lua_pushlstring(L, out.data(), out.size());
    return 1;
}

}  // namespace engine::lua::pb

using namespace engine::lua::pb;

// Lua's module loader derives the function name from "pb.buffer" by turning the dot into an
// underscore, and extern "C" keeps that name findable.
extern "C" int luaopen_pb_buffer(lua_State* L) {
    NewModule(L, "pb.buffer", kBufferFunctions, kBufferMeta, kBufferMethods, BufferNew);
    return 1;
}

extern "C" int luaopen_pb_slice(lua_State* L) {
    NewModule(L, "pb.slice", kSliceFunctions, kSliceMeta, kSliceMethods, SliceNew);
    return 1;
}

extern "C" int luaopen_pb_conv(lua_State* L) {
    // There is no object type here, so no metatable is made and the module table cannot be called.
    NewModule(L, "pb.conv", kConvFunctions, nullptr, nullptr, nullptr);
    return 1;
}
