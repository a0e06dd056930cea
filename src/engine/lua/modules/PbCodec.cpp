/*
 * Converts Lua tables to protobuf wire bytes and back, guided by the field descriptions of a
 * schema. Encoding goes from EncodeTop or Pack down to EncodeField, which sends plain numbers
 * through PutNumber and the rest through EncodeValue; nested messages return to Encode one level
 * deeper. Decoding is led by the bytes: Decode reads tags, DecodeField stores the values, and
 * FillMissing then adds what the options ask for. Both directions keep their working values on the
 * Lua stack at absolute indexes, so a helper must leave the stack as its caller expects. Options,
 * hooks and the defaults cache come from the shared state, and bad input leaves through a Lua
 * error.
 */
#include "engine/lua/modules/PbCodec.h"

#include <lua.hpp>

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace engine::lua::pb {

namespace {

// Depth starts at 0 and only a depth above this fails, so a message nested 100 levels below the
// top still passes. It bounds the C++ recursion of Encode and Decode alike.
constexpr int kMaxDepth = 100;

// Gives -1 for any other character, which ParseInteger takes as the end of valid input.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads an optional '#', an optional sign, then decimal or 0x digits, with nothing before or
// after. "#-0x10" reads 16 and yields its two's complement, 0xFFFFFFFFFFFFFFF0. On failure `bits`
// is left untouched.
bool ParseInteger(const char* s, size_t len, uint64_t& bits) {
    const char* end = s + len;
    if (s < end && *s == '#') ++s;
    bool negative = false;
    if (s < end && (*s == '-' || *s == '+')) negative = *s++ == '-';
    int base = 10;
    // At least one digit must follow the prefix: a bare "0x" stays decimal and fails at the 'x'.
    if (end - s > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s += 2;
    }
    if (s == end) return false;
    uint64_t v = 0;
    for (; s < end; ++s) {
        int d = base == 16 ? HexDigit(*s) : (*s >= '0' && *s <= '9' ? *s - '0' : -1);
        if (d < 0) return false;
        // Tests for overflow before it can happen. With 1844674407370955161 read so far, a next
        // digit of 5 gives the largest 64-bit value and passes, while 6 lowers the quotient by one
        // and is refused.
        if (v > (UINT64_MAX - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) return false;
        v = v * base + static_cast<uint64_t>(d);
    }
    bits = negative ? ~v + 1 : v;
    return true;
}

// Accepts -2^63 up to, but not including, 2^64, and drops any fraction toward zero. NaN fails the
// test because it is written as a negated range: every comparison with NaN is false.
bool NumberToBits(lua_Number n, uint64_t& bits) {
    if (!(n >= -9223372036854775808.0 && n < 18446744073709551616.0)) return false;
    // Values from 2^63 up do not fit int64_t, and converting a negative double straight to
    // unsigned is undefined, so each half of the range takes its own cast.
    if (n >= 9223372036854775808.0)
        bits = static_cast<uint64_t>(n);
    else
        bits = static_cast<uint64_t>(static_cast<int64_t>(n));
    return true;
}

// Values of a field's type held directly in a table (not messages, lists or maps).
bool IsScalar(const PbField& f) {
    return f.type != TMessage && f.type != TGroup;
}

// Used to keep text for these fields away from the double conversion, which holds whole numbers
// exactly only up to 2^53.
bool Is64Bit(int type) {
    return type == TInt64 || type == TUint64 || type == TSint64 || type == TFixed64 ||
           type == TSfixed64;
}

// Whether a number is the zero value of a scalar field. -0.0 is not: its bits are not zero,
// and protoc writes it. A number for a string field stands for its text, which is never empty.
bool IsDefaultNumber(const PbField& f, double n) {
    if (f.type == TString || f.type == TBytes || !IsScalar(f)) return false;
    return n == 0 && !((f.type == TDouble || f.type == TFloat) && std::signbit(n));
}

// A tag has three bits for the wire type, so 6 and 7 can turn up in bad input and need the
// fallback.
const char* WireName(int wt) {
    static const char* const names[] = {"varint", "64bit", "bytes", "gstart", "gend", "32bit"};
    return wt >= 0 && wt <= 5 ? names[wt] : "<unknown>";
}

}  // namespace

// Pushes a plain number when the value fits 32 bits or the mode asks for numbers, otherwise '#'
// text that ToInteger reads back exactly. Unsigned 4294967295 stays a number; 4294967296 becomes
// "#4294967296" in String mode and "#0x100000000" in the hexadecimal one.
void PushInteger(lua_State* L, uint64_t bits, bool isSigned, Int64Mode mode) {
    auto s = static_cast<int64_t>(bits);
    bool wide =
        isSigned ? (s < INT32_MIN || s > static_cast<int64_t>(UINT32_MAX)) : bits > UINT32_MAX;
    if (mode == Int64Mode::Number || !wide) {
        lua_pushnumber(L, isSigned || wide ? static_cast<lua_Number>(s)
                                           : static_cast<lua_Number>(bits));
        return;
    }
    char buf[32];
    if (mode == Int64Mode::String) {
        if (isSigned)
            std::snprintf(buf, sizeof buf, "#%" PRId64, s);
        else
            std::snprintf(buf, sizeof buf, "#%" PRIu64, bits);
    } else if (isSigned && s < 0) {
        // The magnitude is taken in unsigned arithmetic, so the smallest int64 works too and
        // prints as "#-0x8000000000000000"; negating it as a signed value would overflow.
        std::snprintf(buf, sizeof buf, "#-0x%" PRIX64, ~bits + 1);
    } else {
        std::snprintf(buf, sizeof buf, "#0x%" PRIX64, bits);
    }
    lua_pushstring(L, buf);
}

// Exact integer text is tried first, so "9007199254740993" keeps its last digit, which a double
// would lose. Only then does strtod get a turn, for text such as "1e3", which gives 1000. Values
// that are neither text nor numbers give false.
bool ToInteger(lua_State* L, int index, uint64_t& bits) {
    if (lua_type(L, index) == LUA_TSTRING) {
        size_t len = 0;
        const char* s = lua_tolstring(L, index, &len);
        if (ParseInteger(s, len, bits)) return true;
        char* end = nullptr;
        double d = std::strtod(s, &end);
        // The whole text must be consumed. Empty text needs its own test, since strtod then stops
        // at the start, which is also the end.
        return end == s + len && len > 0 && NumberToBits(d, bits);
    }
    if (lua_type(L, index) != LUA_TNUMBER) return false;
    return NumberToBits(lua_tonumber(L, index), bits);
}

// Formats with lua_pushvfstring, which knows only a few conversions such as %s and %d; callers
// therefore cast offsets and lengths to int. It does not return, so callers need no code after it.
void PbCodec::Error(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const char* msg = lua_pushvfstring(L, fmt, args);
    va_end(args);
    // While Pack is at work the message is reported against the script's argument, even when the
    // trouble lies deep inside a nested message.
    if (packArg_ > 0) luaL_argerror(L, packArg_, msg);
    lua_error(L);
    __builtin_unreachable();
}

// A field whose message type was loaded and then cleared is left out both ways, as an
// unknown field; one whose type was never loaded travels as an empty message.
bool PbCodec::Dropped(const PbField& f) const {
    return f.type == TMessage && !Resolve(f) && state_.schema.WasRemoved(f.typeName);
}

// Calls the hook of `type` in the hook table `table` (a registry reference) with the value
// at `index`; returns the index of the value to use, pushed when the hook gave one.
int PbCodec::Hooked(int table, const PbType& type, int index) {
    // `index` must be absolute: the hook is pushed before the value is copied, so a relative -1
    // would name the hook instead of the value.
    lua_rawgeti(L, LUA_REGISTRYINDEX, table);
    lua_getfield(L, -1, type.name.c_str());
    lua_remove(L, -2);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return index;
    }
    lua_pushvalue(L, index);
    lua_call(L, 1, 1);
    // A hook that returns nothing keeps the original value, including any change it made to the
    // table in place.
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return index;
    }
    // The result stays on the stack, so the caller has to move it into place or cut the stack back
    // later.
    return lua_gettop(L);
}

// ---- encoding -----------------------------------------------------------------------------

void PbCodec::EncodeTop(const PbType& type, int index, std::string& out) {
    // The hook runs before the table check, so it may turn some other value into the table to
    // encode. The stack is restored at the end, which also drops a table the hook returned.
    int top = lua_gettop(L);
    out.reserve(256);
    if (state_.options.encodeHooks && state_.encodeHookCount > 0)
        index = Hooked(state_.encodeHooks, type, index);
    if (!lua_istable(L, index))
        Error("table expected for type '%s', got %s", type.name.c_str() + 1,
              luaL_typename(L, index));
    Encode(type, index, out, 0);
    lua_settop(L, top);
}

// Matches arguments to fields by position in write order. With `first` at 2, the third field in
// that order reads argument 4. A nil leaves its field out but still uses up its position, and
// arguments beyond the last field are ignored.
void PbCodec::Pack(const PbType& type, int first, int last, std::string& out) {
    int n = 0;
    for (size_t i : type.WriteOrder()) {
        int arg = first + n++;
        if (arg > last) break;
        if (lua_isnil(L, arg)) continue;
        packArg_ = arg;
        EncodeField(type, type.fields[i], arg, out, 0);
    }
    // Cleared so that errors raised after packing are no longer blamed on an argument.
    packArg_ = 0;
}

// Reads the table with raw access, so values a message would inherit through a defaults metatable
// are not written. Only names the type knows are looked up; other keys in the table are passed
// over silently.
void PbCodec::Encode(const PbType& type, int index, std::string& out, int depth) {
    if (depth > kMaxDepth) Error("message %s nested too deep to encode", type.name.c_str());
    // The pushes below would shift a relative index.
    if (index < 0) index = lua_gettop(L) + index + 1;
    // Each field's value stays on the stack until the message is done: one call fewer per
    // field than popping each.
    luaL_checkstack(L, static_cast<int>(type.fields.size()) + 8, "message nested too deep");
    // The name list sits at `names` and the value of the n-th field visited at names + n. `at`
    // follows that by counting, so EncodeField must return with the stack height it was given.
    int names = PushNames(type);
    int at = names;
    for (size_t i : type.WriteOrder()) {
        // The name pushed here is replaced by the field's value in the next call, so each field
        // adds one slot. Lua lists start at 1, hence the + 1.
        lua_rawgeti(L, names, static_cast<int>(i) + 1);
        lua_rawget(L, index);
        ++at;
        const PbField& f = type.fields[i];
        // A plain number goes straight to the wire: the commonest value costs one call.
        // Numeric text converts too, except for 64-bit fields, which read it exactly.
        if (f.numeric) {
            int isNumber = 0;
            lua_Number n = lua_tonumberx(L, at, &isNumber);
            if (isNumber && (!Is64Bit(f.type) || lua_type(L, at) == LUA_TNUMBER) &&
                EncodeNumberField(type, f, n, out))
                continue;
        }
        int t = lua_type(L, at);
        // The type is handed on to save a second query; Pack leaves it out and EncodeField looks
        // it up.
        if (t != LUA_TNIL) EncodeField(type, f, at, out, depth, t);
    }
    // Drops the name list and all the values gathered above it in one step.
    lua_settop(L, names - 1);
}

// Field names as script strings, by field index: fetched by number, they spare hashing each
// name on every message. The table hangs off the registry by a reference of the type's own,
// remade when the type's fields change.
int PbCodec::PushNames(const PbType& type) {
    // A matching version means the list still agrees with the type's fields; index i + 1 in it
    // must name fields[i], as every user of the list relies on that.
    if (type.namesRef >= 0 && type.namesVersion == type.version) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, type.namesRef);
        return lua_gettop(L);
    }
    lua_createtable(L, static_cast<int>(type.fields.size()), 0);
    for (size_t i = 0; i < type.fields.size(); ++i) {
        lua_pushlstring(L, type.fields[i].name.data(), type.fields[i].name.size());
        lua_rawseti(L, -2, static_cast<int>(i) + 1);
    }
    // One copy goes into the registry, the other stays on top as the result.
    lua_pushvalue(L, -1);
    // An outdated list is overwritten under its old reference, so reloading a type does not use up
    // further registry slots.
    if (type.namesRef >= 0)
        lua_rawseti(L, LUA_REGISTRYINDEX, type.namesRef);
    else
        type.namesRef = luaL_ref(L, LUA_REGISTRYINDEX);
    type.namesVersion = type.version;
    return lua_gettop(L);
}

// 64-bit fields take "#..." text as well as numbers; the others want numbers.
uint64_t PbCodec::CheckInteger(const PbField& f, int index) {
    uint64_t bits = 0;
    if (ToInteger(L, index, bits)) return bits;
    // The width only picks the message here. ToInteger has already accepted readable text for the
    // narrower fields as well.
    if (lua_type(L, index) == LUA_TSTRING && Is64Bit(f.type))
        Error("integer format error: '%s'", lua_tostring(L, index));
    Error("number expected for field '%s', got %s", f.name.c_str(), luaL_typename(L, index));
}

// Text is looked up as a value name first and read as a number only after that, so "3" encodes as
// 3 unless some value is called that. Numbers are cut to 32 bits.
int32_t PbCodec::CheckEnum(const PbField& f, int index) {
    int t = lua_type(L, index);
    if (t == LUA_TSTRING) {
        const PbType* e = Resolve(f);
        const PbEnumValue* v = e ? e->ValueByName(lua_tostring(L, index)) : nullptr;
        if (v) return v->number;
        uint64_t bits = 0;
        if (ToInteger(L, index, bits)) return static_cast<int32_t>(bits);
        Error("can not encode unknown enum '%s' at field '%s'", lua_tostring(L, index),
              f.name.c_str());
    }
    if (t != LUA_TNUMBER)
        Error("number/string expected at field '%s', got %s", f.name.c_str(),
              luaL_typename(L, index));
    return static_cast<int32_t>(CheckInteger(f, index));
}

// Answers false for whatever it cannot judge, such as a table or an unknown enum name. The value
// then goes on to EncodeValue, which raises the proper error.
bool PbCodec::IsDefault(const PbField& f, int index) {
    switch (lua_type(L, index)) {
        case LUA_TNUMBER:
            return IsDefaultNumber(f, lua_tonumber(L, index));
        case LUA_TBOOLEAN:
            return !lua_toboolean(L, index);
        case LUA_TSTRING: {
            size_t len = 0;
            const char* s = lua_tolstring(L, index, &len);
            if (f.type == TEnum) {
                const PbType* e = Resolve(f);
                const PbEnumValue* v = e ? e->ValueByName(s) : nullptr;
                // An enum name counts as default when it stands for number 0, not when it is
                // listed first.
                return v && v->number == 0;
            }
            if (f.type == TString || f.type == TBytes) return len == 0;
            uint64_t bits = 1;
            return ToInteger(L, index, bits) && bits == 0;
        }
        default:
            return false;
    }
}

// A number for a numeric field, read once; false leaves it to EncodeValue, which also
// raises the errors.
bool PbCodec::PutNumber(const PbField& f, double n, std::string& out) {
    uint64_t bits = 0;
    switch (f.type) {
        case TDouble:
            // The bits are copied, not converted: the wire carries the IEEE pattern of the double.
            std::memcpy(&bits, &n, sizeof bits);
            PutFixed64(out, bits);
            return true;
        case TFloat: {
            float v = static_cast<float>(n);
            uint32_t b32;
            std::memcpy(&b32, &v, sizeof b32);
            PutFixed32(out, b32);
            return true;
        }
        case TBool:
        case TString:
        case TBytes:
        case TMessage:
        case TGroup:
        // Type 0 marks a field whose type is unknown; EncodeField reports it.
        case 0:
            return false;
        case TEnum:
            // An enum hook has to see the value, and only EncodeValue calls it.
            if (state_.options.encodeHooks && state_.encodeHookCount > 0) return false;
            break;
        default:
            break;
    }
    // NaN, infinities and numbers beyond 64 bits are refused for integer fields. Nothing has been
    // written to `out` at that point, so a caller has at most its own tag to take back.
    if (!NumberToBits(n, bits)) return false;
    switch (f.type) {
        case TInt32:
        case TEnum:
            // Negative values are widened to 64 bits with their sign, as the format demands: -1
            // becomes ten bytes, the same as for an int64 field.
            PutVarint(out, static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(bits))));
            return true;
        case TUint32:
            // No sign is spread here: -1 wraps to 4294967295 and takes five bytes.
            PutVarint(out, static_cast<uint32_t>(bits));
            return true;
        case TSint32:
            // Zigzag puts small negatives among the small numbers: -1 becomes 1 and 1 becomes 2,
            // each a single byte.
            PutVarint(out, ZigZag(static_cast<int32_t>(bits)));
            return true;
        case TSint64:
            PutVarint(out, ZigZag(static_cast<int64_t>(bits)));
            return true;
        case TFixed32:
        case TSfixed32:
            PutFixed32(out, static_cast<uint32_t>(bits));
            return true;
        case TFixed64:
        case TSfixed64:
            PutFixed64(out, bits);
            return true;
        default:  // int64, uint64
            PutVarint(out, bits);
            return true;
    }
}

// A singular numeric field given a number; false when the value needs the general path.
bool PbCodec::EncodeNumberField(const PbType& owner, const PbField& f, double n, std::string& out) {
    // True means the field is dealt with, which includes leaving out a default. Nothing here looks
    // at Repeated(), so the caller must pass singular fields only.
    if (f.type == 0 || !IsScalar(f) || f.type == TString || f.type == TBytes) return false;
    // A proto3 field without presence means zero when it is absent, so a zero needs no bytes
    // unless the options ask for it.
    if (owner.proto3 && !f.explicitPresence && !state_.options.encodeDefaults &&
        IsDefaultNumber(f, n))
        return true;
    // The tag is written before it is known whether the number fits. On refusal it is cut off
    // again, because the general path writes a tag of its own.
    size_t mark = out.size();
    out.append(f.tagBytes, f.tagSize);
    if (PutNumber(f, n, out)) return true;
    out.resize(mark);
    return false;
}

// Writes a whole field, tag included. A negative `t` means the caller has not looked up the Lua
// type yet. Common pairs of Lua and field type are settled first; whatever falls through reaches
// the checks and conversions of EncodeValue.
void PbCodec::EncodeField(const PbType& owner, const PbField& f, int index, std::string& out,
                          int depth, int t) {
    if (f.type == 0)
        Error("unknown type <unknown> (0) at field '%s'", f.name.c_str());
    if (t < 0) t = lua_type(L, index);
    if (!f.Repeated()) {
        // The usual values, each read from the table once.
        bool skipDefault = owner.proto3 && !f.explicitPresence && !state_.options.encodeDefaults;
        if (t == LUA_TNUMBER) {
            lua_Number n = lua_tonumber(L, index);
            if (skipDefault && IsDefaultNumber(f, n)) return;
            size_t mark = out.size();
            out.append(f.tagBytes, f.tagSize);
            if (PutNumber(f, n, out)) return;
            // Reached for a number in a string, bool or hooked enum field, or one out of range;
            // the tag is withdrawn and the general path decides.
            out.resize(mark);
        } else if (t == LUA_TSTRING && (f.type == TString || f.type == TBytes)) {
            size_t len = 0;
            const char* s = lua_tolstring(L, index, &len);
            if (skipDefault && len == 0) return;
            out.append(f.tagBytes, f.tagSize);
            PutVarint(out, len);
            out.append(s, len);
            return;
        } else if (t == LUA_TBOOLEAN && f.type == TBool) {
            bool b = lua_toboolean(L, index);
            if (skipDefault && !b) return;
            out.append(f.tagBytes, f.tagSize);
            out.push_back(b ? 1 : 0);
            return;
        }
        // Catches defaults in a less usual form, such as the text "0" for an int32 field or the
        // name of an enum's zero value.
        if (owner.proto3 && !f.explicitPresence && IsScalar(f) && !state_.options.encodeDefaults &&
            IsDefault(f, index))
            return;
        if (Dropped(f)) return;
        // The tag joins field number and wire type: field 2 holding a string gives 2 * 8 + 2, the
        // byte 0x12.
        PutVarint(out, (static_cast<uint64_t>(f.number) << 3) | WireTypeOf(f.type));
        EncodeValue(owner, f, index, out, depth);
        return;
    }
    if (t != LUA_TTABLE)
        Error("table expected at field '%s', got %s", f.name.c_str(), luaL_typename(L, index));
    if (f.type == TMessage) {
        const PbType* sub = Resolve(f);
        // A list whose type was cleared vanishes here. One whose type was never loaded goes on and
        // writes an empty message for each element.
        if (!sub && Dropped(f)) return;
        if (sub && sub->isMap) {
            EncodeMap(owner, f, *sub, index, out, depth);
            return;
        }
    }
    // The values are written first, since their length is known only afterwards, and the header is
    // then put in front. Field 5 holding 1 and 300 writes 01 AC 02, then gains 2A 03 before it.
    if (f.packed) {
        size_t start = out.size();
        constexpr int kBatch = 32;
        luaL_checkstack(L, kBatch + 4, "list too long");
        int base = lua_gettop(L);
        for (int i = 1, done = 0; !done; i += kBatch) {
            // Up to 32 elements are fetched before the stack is cut back. Slot numbers are worked
            // out from `base`, so whatever encodes an element must leave the stack height alone.
            for (int k = 0; k < kBatch; ++k) {
                lua_rawgeti(L, index, i + k);
                int at = base + k + 1, isNumber = 0;
                lua_Number n = lua_tonumberx(L, at, &isNumber);
                if (isNumber && (!Is64Bit(f.type) || lua_type(L, at) == LUA_TNUMBER) &&
                    PutNumber(f, n, out))
                    continue;
                // The end of the list is tested only after the number path has failed, which
                // spares ordinary elements the check.
                if (lua_isnil(L, at)) {
                    done = 1;
                    break;
                }
                EncodeValue(owner, f, at, out, depth);
            }
            lua_settop(L, base);
        }
        // An empty list writes neither tag nor length.
        if (out.size() == start) return;
        std::string head;  // the tag of a packed run, then its length
        PutVarint(head, (static_cast<uint64_t>(f.number) << 3) | kBytes);
        PutVarint(head, out.size() - start);
        out.insert(start, head);
        return;
    }
    ForEachElement(index, [&](int at, int) {
        out.append(f.tagBytes, f.tagSize);
        EncodeValue(owner, f, at, out, depth);
    });
}

// Calls `fn(index, type)` for the elements of the list at `list`, up to the first nil. They
// are fetched a batch at a time and popped together.
template <class Fn>
void PbCodec::ForEachElement(int list, Fn&& fn) {
    // Element 1 lands at base + 1. For a list of 40 the second batch starts at 33 and meets nil at
    // 41. A hole ends the list, so {1, nil, 3} yields one element. `fn` must keep the stack level,
    // or later positions would be wrong.
    constexpr int kBatch = 32;
    luaL_checkstack(L, kBatch + 4, "list too long");
    int base = lua_gettop(L);
    for (int i = 1;; i += kBatch) {
        for (int k = 0; k < kBatch; ++k) {
            lua_rawgeti(L, list, i + k);
            int t = lua_type(L, base + k + 1);  // a list of numbers takes the packed loop
            if (t == LUA_TNIL) {
                lua_settop(L, base);
                return;
            }
            fn(base + k + 1, t);
        }
        lua_settop(L, base);
    }
}

// Keys are checked before they are converted: converting a key in place would break the
// traversal of the map.
void PbCodec::EncodeMap(const PbType& owner, const PbField& f, const PbType& entry, int index,
                        std::string& out, int depth) {
    // A map travels as a repeated message with the key as field 1 and the value as field 2. Both
    // are written for each pair, defaults included. Pairs follow the order of lua_next, so equal
    // maps need not give equal bytes.
    const PbField* key = entry.FieldByNumber(1);
    const PbField* value = entry.FieldByNumber(2);
    if (!key || !value) Error("map entry %s lacks its key or value", entry.name.c_str());
    bool textKey = key->type == TString || key->type == TBytes;
    uint64_t tag = (static_cast<uint64_t>(f.number) << 3) | kBytes;
    lua_pushnil(L);
    while (lua_next(L, index)) {
        int top = lua_gettop(L);
        if (textKey && lua_type(L, top - 1) != LUA_TSTRING)
            Error("string expected for field '%s', got %s", key->name.c_str(),
                  luaL_typename(L, top - 1));
        PutVarint(out, tag);
        // Marks where the entry's body begins, after the tag; InsertLength needs this spot once
        // the body is complete.
        size_t start = out.size();
        out.append(key->tagBytes, key->tagSize);
        if (textKey) {
            size_t len = 0;
            const char* s = lua_tolstring(L, top - 1, &len);  // a string already: unchanged
            PutVarint(out, len);
            out.append(s, len);
        } else {
            lua_pushvalue(L, top - 1);  // a copy of the key, which may be converted freely
            EncodeValue(entry, *key, top + 1, out, depth);
            lua_pop(L, 1);
        }
        out.append(value->tagBytes, value->tagSize);
        int isNumber = 0;
        lua_Number n = value->numeric ? lua_tonumberx(L, top, &isNumber) : 0;
        // Number text for a 64-bit value goes to EncodeValue to be read exactly. PutNumber comes
        // last in the test because it writes; when it refuses it has written nothing, so the tag
        // above still has no value after it.
        if (!isNumber || (Is64Bit(value->type) && lua_type(L, top) != LUA_TNUMBER) ||
            !PutNumber(*value, n, out))
            EncodeValue(entry, *value, top, out, depth);
        InsertLength(out, start);
        // Removes the value but leaves the key, from which lua_next finds the following pair.
        lua_pop(L, 1);
    }
}

// Puts the varint length of what follows `start` in front of it.
void PbCodec::InsertLength(std::string& out, size_t start) {
    // Ten groups of seven bits are enough for 64 bits. A body of 300 bytes gets AC 02 in front; an
    // empty one gets a single zero byte. Everything after `start` moves, so positions noted inside
    // the body no longer hold.
    char len[10];
    int n = 0;
    for (uint64_t v = out.size() - start;; v >>= 7) {
        len[n++] = static_cast<char>(v >= 0x80 ? (v & 0x7f) | 0x80 : v);
        if (v < 0x80) break;
    }
    out.insert(start, len, n);
}

// A message value, through its type's encode hook; a type that is not loaded gives an
// empty message.
void PbCodec::EncodeMessage(const PbType* sub, int index, std::string& out, int depth) {
    if (!sub) {
        // A length of zero. The caller has written the tag already, so something must follow it.
        out.push_back('\0');
        return;
    }
    int top = lua_gettop(L);
    // As in EncodeTop, the hook comes before the table check and may supply the table. `index`
    // must be absolute for it.
    if (state_.options.encodeHooks && state_.encodeHookCount > 0)
        index = Hooked(state_.encodeHooks, *sub, index);
    if (!lua_istable(L, index))
        Error("table expected for type '%s', got %s", sub->name.c_str() + 1,
              luaL_typename(L, index));
    size_t start = out.size();
    Encode(*sub, index, out, depth + 1);
    InsertLength(out, start);
    lua_settop(L, top);
}

// Writes one value without its tag, which is the caller's task, so list elements, map keys and map
// values can share it. The stack height is the same afterwards.
void PbCodec::EncodeValue(const PbType& owner, const PbField& f, int index, std::string& out,
                          int depth) {
    switch (f.type) {
        case TDouble:
        case TFloat: {
            // lua_isnumber also accepts text that reads as a number, so "1.5" is fine for these
            // fields.
            if (lua_type(L, index) != LUA_TNUMBER && !lua_isnumber(L, index))
                Error("number expected for field '%s', got %s", f.name.c_str(),
                      luaL_typename(L, index));
            lua_Number n = lua_tonumber(L, index);
            if (f.type == TDouble) {
                uint64_t bits;
                std::memcpy(&bits, &n, sizeof bits);
                PutFixed64(out, bits);
            } else {
                float v = static_cast<float>(n);
                uint32_t bits;
                std::memcpy(&bits, &v, sizeof bits);
                PutFixed32(out, bits);
            }
            return;
        }
        case TInt32:
            PutVarint(out, static_cast<uint64_t>(
                               static_cast<int64_t>(static_cast<int32_t>(CheckInteger(f, index)))));
            return;
        case TInt64:
        case TUint64:
            PutVarint(out, CheckInteger(f, index));
            return;
        case TUint32:
            PutVarint(out, static_cast<uint32_t>(CheckInteger(f, index)));
            return;
        case TSint32:
            PutVarint(out, ZigZag(static_cast<int32_t>(CheckInteger(f, index))));
            return;
        case TSint64:
            PutVarint(out, ZigZag(static_cast<int64_t>(CheckInteger(f, index))));
            return;
        case TFixed32:
        case TSfixed32:
            PutFixed32(out, static_cast<uint32_t>(CheckInteger(f, index)));
            return;
        case TFixed64:
        case TSfixed64:
            PutFixed64(out, CheckInteger(f, index));
            return;
        case TBool:
            if (lua_type(L, index) == LUA_TBOOLEAN) {
                PutVarint(out, lua_toboolean(L, index) ? 1 : 0);
            } else {
                // Besides booleans, numbers and number text are taken, and a nonzero integer
                // counts as true.
                PutVarint(out, CheckInteger(f, index) != 0 ? 1 : 0);
            }
            return;
        case TEnum: {
            // A hook may leave its result on the stack; the height noted here is restored once the
            // number is written.
            int top = lua_gettop(L);
            if (state_.options.encodeHooks && state_.encodeHookCount > 0) {
                if (const PbType* e = Resolve(f)) index = Hooked(state_.encodeHooks, *e, index);
            }
            PutVarint(out, static_cast<uint64_t>(static_cast<int64_t>(CheckEnum(f, index))));
            lua_settop(L, top);
            return;
        }
        case TString:
        case TBytes: {
            int t = lua_type(L, index);
            if (t != LUA_TSTRING && t != LUA_TNUMBER)
                Error("string expected for field '%s', got %s", f.name.c_str(),
                      luaL_typename(L, index));
            size_t len = 0;
            // Turns a number into text in its stack slot. For table fields that slot is a copy, so
            // the script's table keeps its number; EncodeMap likewise passes a copy of each key.
            const char* s = lua_tolstring(L, index, &len);
            PutVarint(out, len);
            out.append(s, len);
            return;
        }
        case TMessage:
            EncodeMessage(Resolve(f), index, out, depth);
            return;
        default:
            Error("field '%s' of %s has type %s, which cannot be encoded", f.name.c_str(),
                  owner.name.c_str(), TypeName(f.type));
    }
}

// ---- decoding -----------------------------------------------------------------------------

void PbCodec::ReadVarint(Reader& r, uint64_t& v) {
    // The position is kept from before the read, so the error points at the start of the bad
    // value.
    const uint8_t* at = r.p;
    if (!r.Varint(v)) Error("invalid varint value at offset %d", static_cast<int>(Offset(at)));
}

void PbCodec::ReadFixed32(Reader& r, uint32_t& v) {
    const uint8_t* at = r.p;
    if (!r.Fixed32(v)) Error("invalid fixed32 value at offset %d", static_cast<int>(Offset(at)));
}

void PbCodec::ReadFixed64(Reader& r, uint64_t& v) {
    const uint8_t* at = r.p;
    if (!r.Fixed64(v)) Error("invalid fixed64 value at offset %d", static_cast<int>(Offset(at)));
}

// Returns a reader over the next length-prefixed stretch and moves `r` past it. Nothing is copied:
// the result points into the input, which must stay alive while it is used.
Reader PbCodec::ReadBytes(Reader& r) {
    const uint8_t* at = r.p;
    uint64_t len = 0;
    if (!r.Varint(len)) Error("invalid bytes length: 0 (at offset %d)", static_cast<int>(Offset(at)));
    // The length is compared with what is left before any pointer is formed from it, since a huge
    // value would carry the pointer outside the buffer.
    if (len > r.Left())
        Error("unfinished bytes (len %d at offset %d)", static_cast<int>(len),
              static_cast<int>(Offset(r.p)));
    Reader sub{r.p, r.p + len};
    r.p += len;
    return sub;
}

// The caller must have the target table on top of the stack. Decode fills it and leaves the result
// in the same slot.
void PbCodec::DecodeTop(const PbType& type, const uint8_t* data, size_t size) {
    base_ = data;
    Decode(type, data, size, 0);
}

// Decodes into a temporary table, then pushes one value per field in write order and returns their
// number. The table and the name list stay on the stack beneath them.
int PbCodec::Unpack(const PbType& type, const uint8_t* data, size_t size) {
    base_ = data;
    NewTable(type);
    int table = lua_gettop(L);
    // Makes the outermost Decode skip defaults and hooks; absent fields are handled below, where
    // nil can still be told from a value.
    rawTop_ = true;
    Decode(type, data, size, 0);
    const PbOptions& o = state_.options;
    bool defaults = o.defaults == DefaultsMode::Use || o.defaults == DefaultsMode::Metatable ||
                    (o.defaults == DefaultsMode::Auto && type.proto3);
    int names = PushNames(type);
    luaL_checkstack(L, static_cast<int>(type.fields.size()) + 4, "too many fields to unpack");
    for (size_t i : type.WriteOrder()) {
        const PbField& f = type.fields[i];
        lua_rawgeti(L, names, static_cast<int>(i) + 1);
        lua_rawget(L, table);
        if (!lua_isnil(L, -1) || !defaults) continue;
        // The nil is exchanged for a default, so the field still takes up exactly one result
        // position.
        lua_pop(L, 1);
        const PbType* sub = f.type == TMessage ? Resolve(f) : nullptr;
        if (sub)
            PushEmptyMessage(*sub, 1);
        else if (f.Repeated())
            lua_newtable(L);
        else if (!PushFieldDefault(type, f))
            lua_pushnil(L);
    }
    return static_cast<int>(type.fields.size());
}

// Fills the table on top of the stack, which may hold fields already when a message arrives in two
// parts. On return the slot holds that table, or what the decode hook gave in its place.
void PbCodec::Decode(const PbType& type, const uint8_t* data, size_t size, int depth) {
    if (depth > kMaxDepth) Error("message %s nested too deep to decode", type.name.c_str());
    luaL_checkstack(L, 8, "message nested too deep");
    bool raw = rawTop_;
    // Cleared at once so that nested messages are decoded in the ordinary way.
    rawTop_ = false;
    const PbOptions& o = state_.options;
    bool values = !raw && (o.defaults == DefaultsMode::Use ||
                           (o.defaults == DefaultsMode::Auto && type.proto3));
    bool metatable = !raw && o.defaults == DefaultsMode::Metatable;
    // Metatable mode needs real lists too: PushFieldDefault offers nothing for repeated fields,
    // and a list shared through the metatable would be changed by every message that appended to
    // it.
    bool lists = !raw && (values || metatable || o.decodeDefaultArray);
    bool messages = !raw && o.decodeDefaultMessage;
    int table = lua_gettop(L);
    if (metatable) {
        PushDefaultsMetatable(type);
        lua_setmetatable(L, table);
    }
    int names = PushNames(type);
    if (type.hasRepeated) lua_pushnil(L);  // the slot of the list being filled
    // No field is current yet, so the first repeated value looks up its list. The slot index is
    // valid only when the type has repeated fields, and only those use it.
    Run run{nullptr, nullptr, names + 1, 0};
    // Which fields arrived, when something is to be filled in for the others.
    char local[64];
    std::vector<char> more;
    // Stays zero when nothing is to be filled in, which switches off all the bookkeeping below.
    size_t tracked = values || lists || messages ? type.fields.size() : 0;
    char* seen = local;
    size_t arrived = 0;
    // Types with more than 64 fields need the heap; smaller ones do with the local array.
    if (tracked > sizeof local) {
        more.resize(tracked);
        seen = more.data();
    } else {
        std::memset(local, 0, tracked);
    }
    Reader r{data, data + size};
    while (!r.AtEnd()) {
        const uint8_t* at = r.p;
        uint64_t tag = 0;
        // Field numbers run from 1 to 2^29 - 1 in the protobuf format; anything else means the
        // bytes are not a message.
        if (!r.Varint(tag) || (tag >> 3) == 0 || (tag >> 3) > 536870911)
            Error("invalid bytes in %s at offset %d: bad field tag", type.name.c_str(),
                  static_cast<int>(Offset(at)));
        // The low three bits are the wire type and the rest the number: 0x12 is field 2 with wire
        // type 2.
        auto number = static_cast<int32_t>(tag >> 3);
        int wt = static_cast<int>(tag & 7);
        const PbField* f = type.FieldByNumber(number);
        // Such values are stepped over and leave no trace in the table.
        if (!f || f->type == TGroup || Dropped(*f)) {
            const uint8_t* value = r.p;
            if (!r.Skip(wt, number))
                Error("invalid bytes in %s at offset %d: unknown field %d is truncated",
                      type.name.c_str(), static_cast<int>(Offset(value)), static_cast<int>(number));
            continue;
        }
        DecodeField(type, *f, wt, r, depth, table, names, run);
        // The distance from the start of `fields` serves as index, so FieldByNumber has to return
        // a pointer into that very vector. Each field is counted once however often it occurs, so
        // equal counts mean that nothing is missing.
        if (tracked && !seen[f - type.fields.data()]) {
            seen[f - type.fields.data()] = 1;
            ++arrived;
        }
    }
    if (tracked > arrived) FillMissing(type, table, names, seen, values, lists, messages, depth);
    // Runs after the filling, so the hook sees the message complete with its defaults.
    if (!raw && o.hooks && state_.hookCount > 0) {
        int v = Hooked(state_.hooks, type, table);
        if (v != table) lua_replace(L, table);
    }
    lua_settop(L, table);
}

// Gives the fields that did not arrive what the options ask for: their default values,
// empty lists and maps, empty messages. Filling only those spares a message that carries
// every field any copying.
void PbCodec::FillMissing(const PbType& type, int table, int names, const char* seen,
                          bool values, bool lists, bool messages, int depth) {
    // Zero stands for "not pushed", as stack positions start at 1.
    int defaults = 0;
    if (values) {
        PushDefaults(type);
        defaults = lua_gettop(L);
    }
    for (size_t i = 0; i < type.fields.size(); ++i) {
        if (seen[i]) continue;
        const PbField& f = type.fields[i];
        if (f.Repeated()) {
            if (!lists) continue;
            // The table may hold a list from an earlier part of the same message even though none
            // arrived in this one, so it is looked up before an empty one is made. The name is
            // pushed twice: the lookup uses up one copy, the store the other.
            lua_rawgeti(L, names, static_cast<int>(i) + 1);
            lua_pushvalue(L, -1);
            lua_rawget(L, table);
            if (lua_isnil(L, -1)) {
                lua_pop(L, 1);
                lua_newtable(L);
                lua_rawset(L, table);
            } else {
                lua_pop(L, 2);
            }
            continue;
        }
        if (f.type == TMessage) {
            // Members of a oneof stay absent, since an empty message there would look like the
            // chosen member.
            if (!messages || f.oneof >= 0) continue;
            const PbType* sub = Resolve(f);
            if (!sub) continue;
            bool inChain = false;
            // Stops types that contain each other from filling forever. If A holds B and B holds
            // A, filling A puts A on the chain and builds an empty B, whose own A field is then
            // left out.
            for (const PbType* t : emptyChain_) inChain = inChain || t == sub;
            if (inChain || sub == &type) continue;
            lua_rawgeti(L, names, static_cast<int>(i) + 1);
            lua_pushvalue(L, -1);
            lua_rawget(L, table);
            if (!lua_isnil(L, -1)) {
                lua_pop(L, 2);
                continue;
            }
            lua_pop(L, 1);
            emptyChain_.push_back(&type);
            PushEmptyMessage(*sub, depth + 1);
            emptyChain_.pop_back();
            lua_rawset(L, table);
            continue;
        }
        // Only singular scalars get this far. Their defaults are copied one by one, and a field
        // without a default stays nil.
        if (!values) continue;
        lua_rawgeti(L, names, static_cast<int>(i) + 1);
        lua_pushvalue(L, -1);
        lua_rawget(L, defaults);
        if (lua_isnil(L, -1))
            lua_pop(L, 2);
        else
            lua_rawset(L, table);
    }
    if (defaults) lua_remove(L, defaults);
}

// What a message of `type` decodes to from no bytes at all.
void PbCodec::PushEmptyMessage(const PbType& type, int depth) {
    // Runs the ordinary Decode over zero bytes, so defaults and the decode hook apply as for a
    // received message. `base_` is pointed at the dummy byte meanwhile and put back, or later
    // error offsets would be measured from the wrong buffer.
    NewTable(type);
    static const uint8_t kNothing = 0;
    const uint8_t* saved = base_;
    base_ = &kNothing;
    Decode(type, &kNothing, 0, depth);
    base_ = saved;
}

void PbCodec::DecodeField(const PbType& owner, const PbField& f, int wt, Reader& r, int depth,
                          int table, int names, Run& run) {
    // A repeated field is accepted in packed form whether or not the schema declares it so, as
    // protobuf expects of a reader.
    bool packedRun = wt == kBytes && f.Repeated() && IsPackable(f.type);
    if (f.type == 0 && wt > 5) Error("unknown type <unknown> (0) at field '%s'", f.name.c_str());
    if (f.type == 0 || (!packedRun && wt != f.wire))
        Error("type mismatch for %sfield '%s' at offset %d, %s expected for type %s, got %s",
              f.Repeated() ? "repeated " : "", f.name.c_str(), static_cast<int>(Offset(r.p)),
              f.type == 0 ? "<unknown>" : WireName(WireTypeOf(f.type)), TypeName(f.type),
              WireName(wt));
    if (!f.Repeated()) {
        // The name is pushed first and waits below the value for the lua_rawset that ends this
        // branch. The index comes from the field's place in owner.fields, so `f` must be an
        // element of it.
        lua_rawgeti(L, names, static_cast<int>(&f - owner.fields.data()) + 1);
        if (f.type == TMessage) {
            const PbType* sub = Resolve(f);
            lua_pushvalue(L, -1);
            lua_rawget(L, table);  // a message seen twice merges
            if (!lua_istable(L, -1)) {
                lua_pop(L, 1);
                if (sub)
                    NewTable(*sub);
                else
                    lua_newtable(L);
            }
            // The bytes are consumed even when the type is unknown, so that reading goes on behind
            // them. The table is then left empty.
            Reader sub_ = ReadBytes(r);
            if (sub) Decode(*sub, sub_.p, sub_.Left(), depth + 1);
        } else {
            PushValue(owner, f, r, depth);
        }
        lua_rawset(L, table);
        // Records which member arrived: with a oneof "body" and its field "text", the table gets
        // body = "text". A later member overwrites the entry. The oneof that proto3 makes for an
        // optional field is passed over.
        if (f.oneof >= 0 && !f.proto3Optional && f.oneof < static_cast<int>(owner.oneofs.size())) {
            lua_pushstring(L, f.name.c_str());
            lua_setfield(L, table, owner.oneofs[f.oneof].c_str());
        }
        return;
    }
    if (run.field != &f) {
        // A new run of this field: find or make its list (or map) and keep it in the run's slot.
        lua_rawgeti(L, names, static_cast<int>(&f - owner.fields.data()) + 1);
        // A second copy of the name for the lookup; the first is needed again if a new list has to
        // be stored.
        lua_pushvalue(L, -1);
        lua_rawget(L, table);
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            size_t count = RunLength(f, wt, r, packedRun);
            const PbType* sub = f.type == TMessage ? Resolve(f) : nullptr;
            if (sub && sub->isMap)
                lua_createtable(L, 0, static_cast<int>(count));
            else
                lua_createtable(L, static_cast<int>(count), 0);
            // Name and list are copied so the store can use up one pair while the list itself
            // stays for the run's slot.
            lua_pushvalue(L, -2);
            lua_pushvalue(L, -2);
            lua_rawset(L, table);
        }
        lua_replace(L, run.slot);
        lua_pop(L, 1);
        run.field = &f;
        const PbType* sub = f.type == TMessage ? Resolve(f) : nullptr;
        run.map = sub && sub->isMap ? sub : nullptr;
        // An existing list is continued after its last element, as when values of another field
        // came in between. From here on the count is kept in `run`, not measured again.
        run.count = run.map ? 0 : static_cast<int>(lua_objlen(L, run.slot));
    }
    if (run.map) {
        // DecodeMapEntry expects the map on top of the stack.
        lua_pushvalue(L, run.slot);
        DecodeMapEntry(owner, f, *run.map, r, depth);
        lua_pop(L, 1);
    } else if (packedRun) {
        Reader values = ReadBytes(r);
        // PushValue pushes exactly one value each time and lua_rawseti takes it off, so the stack
        // stays level however long the run is.
        while (!values.AtEnd()) {
            PushValue(owner, f, values, depth);
            lua_rawseti(L, run.slot, ++run.count);
        }
    } else {
        PushValue(owner, f, r, depth);
        lua_rawseti(L, run.slot, ++run.count);
    }
}

// How many values a new list will hold, so that it is sized once: a packed run counts its
// values (a varint ends at each byte without its top bit); other values count the
// occurrences of the same tag that follow this one without a break.
size_t PbCodec::RunLength(const PbField& f, int wt, const Reader& r, bool packed) {
    // Caps the space reserved in advance. A longer list still decodes in full and grows as it is
    // filled.
    constexpr size_t kMost = 1u << 16;
    // Works on a copy, so the real reader does not move.
    Reader peek = r;
    if (packed) {
        uint64_t len = 0;
        // A bad length only means no hint; ReadBytes raises the error when the values are read.
        if (!peek.Varint(len) || len > peek.Left()) return 0;
        if (f.wire == kFixed32) return std::min<size_t>(len / 4, kMost);
        if (f.wire == kFixed64) return std::min<size_t>(len / 8, kMost);
        size_t count = 0;
        // For 01 AC 02 the bytes 01 and 02 lie below 0x80, which makes two values.
        for (const uint8_t* p = peek.p; p < peek.p + len; ++p) count += *p < 0x80;
        return std::min(count, kMost);
    }
    size_t count = 0;
    while (count < kMost) {
        // The reader stands just behind a tag, so each round skips a value and then needs the same
        // tag bytes to go on.
        if (!peek.Skip(wt, f.number)) break;
        ++count;
        if (peek.Left() < f.tagSize || std::memcmp(peek.p, f.tagBytes, f.tagSize) != 0) break;
        peek.p += f.tagSize;
    }
    return count;
}

// Expects the map on top of the stack and leaves it there. The key is held one slot above it and
// the value two above until the entry has been read, since they may come in either order.
void PbCodec::DecodeMapEntry(const PbType& owner, const PbField& f, const PbType& entry, Reader& r,
                             int depth) {
    const PbField* key = entry.FieldByNumber(1);
    const PbField* value = entry.FieldByNumber(2);
    if (!key || !value) Error("map entry %s lacks its key or value", entry.name.c_str());
    Reader sub = ReadBytes(r);
    int map = lua_gettop(L);
    // Key and value slots; what did not arrive gets its default at the end.
    lua_pushnil(L);
    lua_pushnil(L);
    const PbType* valueType = value->type == TMessage ? Resolve(*value) : nullptr;
    while (!sub.AtEnd()) {
        uint64_t tag = 0;
        // Fields other than 1 and 2 are skipped, so entries with extra fields still decode.
        ReadVarint(sub, tag);
        int number = static_cast<int>(tag >> 3);
        int wt = static_cast<int>(tag & 7);
        const PbField* which = number == 1 ? key : number == 2 ? value : nullptr;
        if (!which) {
            const uint8_t* at = sub.p;
            if (!sub.Skip(wt, number))
                Error("invalid bytes for map field '%s' at offset %d", f.name.c_str(),
                      static_cast<int>(Offset(at)));
            continue;
        }
        if (wt != WireTypeOf(which->type))
            Error("type mismatch for field '%s' at offset %d, %s expected for type %s, got %s",
                  which->name.c_str(), static_cast<int>(Offset(sub.p)),
                  WireName(WireTypeOf(which->type)), TypeName(which->type), WireName(wt));
        if (which->type == TMessage) {
            if (lua_istable(L, map + 2)) {  // a value seen twice merges
                Reader msg = ReadBytes(sub);
                if (valueType) {
                    // Decode works on the top of the stack and may swap in a hook's result, so it
                    // gets a copy that is then moved back into the value's slot.
                    lua_pushvalue(L, map + 2);
                    Decode(*valueType, msg.p, msg.Left(), depth + 1);
                    lua_replace(L, map + 2);
                }
                continue;
            }
            // Takes the nil off the value's slot so that the new table lands there. This relies on
            // the stack top being map + 2 here.
            lua_pop(L, 1);
            if (valueType)
                NewTable(*valueType);
            else
                lua_newtable(L);
            Reader msg = ReadBytes(sub);
            if (valueType) Decode(*valueType, msg.p, msg.Left(), depth + 1);
        } else {
            PushValue(entry, *which, sub, depth);
            // The field number is the slot's distance from the map: 1 for the key, 2 for the
            // value.
            lua_replace(L, map + number);
        }
    }
    // Writers may leave out a default key, so an entry without one belongs to 0, false or "". A
    // nil key would make lua_rawset fail, hence the error when there is no default.
    if (lua_isnil(L, map + 1)) {
        if (!PushFieldDefault(entry, *key))
            Error("map field '%s' has an entry without a key", f.name.c_str());
        lua_replace(L, map + 1);
    }
    if (lua_isnil(L, map + 2)) {
        if (value->type == TMessage)
            lua_newtable(L);
        else if (!PushFieldDefault(entry, *value))
            lua_pushnil(L);
        lua_replace(L, map + 2);
    }
    // A key that occurs again replaces the earlier value.
    lua_rawset(L, map);
}

// Reads one value and pushes exactly one result. The wire type must have been checked already,
// since the reading goes by the field's type alone.
void PbCodec::PushValue(const PbType& owner, const PbField& f, Reader& r, int depth) {
    uint64_t v = 0;
    uint32_t v32 = 0;
    Int64Mode mode = state_.options.int64;
    switch (f.type) {
        case TDouble: {
            ReadFixed64(r, v);
            double d;
            std::memcpy(&d, &v, sizeof d);
            lua_pushnumber(L, d);
            return;
        }
        case TFloat: {
            ReadFixed32(r, v32);
            float d;
            std::memcpy(&d, &v32, sizeof d);
            lua_pushnumber(L, d);
            return;
        }
        case TInt32:
            ReadVarint(r, v);
            // Keeps the low 32 bits, which turns the ten-byte form of -1 back into -1.
            lua_pushnumber(L, static_cast<int32_t>(v));
            return;
        case TUint32:
            ReadVarint(r, v);
            lua_pushnumber(L, static_cast<uint32_t>(v));
            return;
        case TSint32:
            ReadVarint(r, v);
            lua_pushnumber(L, static_cast<int32_t>(UnZigZag(v)));
            return;
        case TInt64:
            ReadVarint(r, v);
            PushInteger(L, v, true, mode);
            return;
        case TUint64:
            ReadVarint(r, v);
            PushInteger(L, v, false, mode);
            return;
        case TSint64:
            ReadVarint(r, v);
            PushInteger(L, static_cast<uint64_t>(UnZigZag(v)), true, mode);
            return;
        case TFixed32:
            ReadFixed32(r, v32);
            lua_pushnumber(L, v32);
            return;
        case TSfixed32:
            ReadFixed32(r, v32);
            lua_pushnumber(L, static_cast<int32_t>(v32));
            return;
        case TFixed64:
            ReadFixed64(r, v);
            PushInteger(L, v, false, mode);
            return;
        case TSfixed64:
            ReadFixed64(r, v);
            PushInteger(L, v, true, mode);
            return;
        case TBool:
            ReadVarint(r, v);
            lua_pushboolean(L, v != 0);
            return;
        case TEnum: {
            ReadVarint(r, v);
            auto n = static_cast<int32_t>(v);
            const PbType* e = Resolve(f);
            // A number without a name is pushed as it is, so enum values unknown to the schema are
            // not lost.
            const PbEnumValue* named =
                e && !state_.options.enumAsValue ? e->ValueByNumber(n) : nullptr;
            if (named)
                lua_pushlstring(L, named->name.data(), named->name.size());
            else
                lua_pushnumber(L, n);
            if (e && state_.options.hooks && state_.hookCount > 0) {
                int top = lua_gettop(L);
                // The hook's result replaces the value in its slot, keeping to one pushed result.
                if (Hooked(state_.hooks, *e, top) != top) lua_replace(L, top);
            }
            return;
        }
        case TString:
        case TBytes: {
            Reader sub = ReadBytes(r);
            // Lua makes its own copy, zero bytes included, so the string does not depend on the
            // input buffer.
            lua_pushlstring(L, reinterpret_cast<const char*>(sub.p), sub.Left());
            return;
        }
        case TMessage:
            PushMessage(Resolve(f), r, depth);
            return;
        default:
            Error("field '%s' of %s has type %s, which cannot be decoded", f.name.c_str(),
                  owner.name.c_str(), TypeName(f.type));
    }
}

// A message value; one of a type that is not loaded decodes to an empty table.
void PbCodec::PushMessage(const PbType* sub, Reader& r, int depth) {
    // The bytes are taken before the type is looked at, so an unknown message is still stepped
    // over.
    Reader bytes = ReadBytes(r);
    if (!sub) {
        lua_newtable(L);
        return;
    }
    NewTable(*sub);
    Decode(*sub, bytes.p, bytes.Left(), depth + 1);
}

// ---- defaults -----------------------------------------------------------------------------

bool PbCodec::PushFieldDefault(const PbType& owner, const PbField& f) {
    // Either pushes one value and returns true, or pushes nothing and returns false; callers
    // depend on this to keep their stack in order.
    if (f.Repeated() || !IsScalar(f) || f.type == 0) return false;
    // Without a declared default, only proto3 fields without presence and the key and value of a
    // map entry have one.
    if (!f.hasDefault && !(owner.proto3 && !f.explicitPresence) && !owner.isMap) return false;
    const std::string& d = f.defaultValue;
    switch (f.type) {
        case TBool:
            lua_pushboolean(L, f.hasDefault && d == "true");
            return true;
        case TString:
        case TBytes:
            lua_pushlstring(L, d.data(), f.hasDefault ? d.size() : 0);
            return true;
        case TDouble:
        case TFloat:
            lua_pushnumber(L, f.hasDefault ? std::strtod(d.c_str(), nullptr) : 0);
            return true;
        case TEnum: {
            const PbType* e = state_.schema.Resolve(f);
            const PbEnumValue* v = nullptr;
            if (e && f.hasDefault)
                v = e->ValueByName(d);
            else if (e && !e->values.empty())
                v = e->ValueByNumber(0) ? e->ValueByNumber(0) : &e->values[0];
            if (!v)
                lua_pushnumber(L, 0);
            else if (state_.options.enumAsValue)
                lua_pushnumber(L, v->number);
            else
                lua_pushstring(L, v->name.c_str());
            return true;
        }
        default: {
            uint64_t bits = 0;
            // A default that does not read as an integer becomes 0.
            if (f.hasDefault && !ParseInteger(d.data(), d.size(), bits)) bits = 0;
            bool isSigned =
                f.type != TUint32 && f.type != TUint64 && f.type != TFixed32 && f.type != TFixed64;
            PushInteger(L, bits, isSigned, state_.options.int64);
            return true;
        }
    }
}

void PbCodec::NewTable(const PbType& type) {
    // Reserves room for every field of the type, so filling the table need not grow it.
    lua_createtable(L, 0, static_cast<int>(type.fields.size()));
}

// The cache holds a type's defaults at twice its id and their metatable just after.
void PbCodec::PushDefaults(const PbType& type) {
    // For a type with id 7 the defaults lie at index 14. They are built on first use and shared
    // from then on, so the table must not be used as a message of its own.
    lua_rawgeti(L, LUA_REGISTRYINDEX, state_.defaultsCache);
    lua_rawgeti(L, -1, 2 * type.id);
    if (lua_istable(L, -1)) {
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 1);
    lua_newtable(L);
    for (const PbField& f : type.fields) {
        if (!PushFieldDefault(type, f)) continue;
        lua_setfield(L, -2, f.name.c_str());
    }
    // One copy goes into the cache, the other remains as the result when the cache table is
    // removed from beneath it.
    lua_pushvalue(L, -1);
    lua_rawseti(L, -3, 2 * type.id);
    lua_remove(L, -2);
}

// Decoded messages read their absent fields through the defaults table itself, which is
// its own __index: scripts compare a message's metatable with pb.defaults(type).
void PbCodec::PushDefaultsMetatable(const PbType& type) {
    PushDefaults(type);
    lua_getfield(L, -1, "__index");
    // The link is set only once per table. It adds a key "__index" to the defaults, which
    // FillMissing does not notice, because it looks up field names only.
    bool ready = lua_rawequal(L, -1, -2);
    lua_pop(L, 1);
    if (!ready) {
        lua_pushvalue(L, -1);
        lua_setfield(L, -2, "__index");
    }
}

// Puts the given table into the cache itself, not a copy, so later changes to it show in decoded
// messages. Any other value clears the entry, and PushDefaults builds it anew at the next use.
void PbCodec::SetDefaults(const PbType& type, int index) {
    if (index < 0) index = lua_gettop(L) + index + 1;
    lua_rawgeti(L, LUA_REGISTRYINDEX, state_.defaultsCache);
    if (lua_istable(L, index))
        lua_pushvalue(L, index);
    else
        lua_pushnil(L);
    lua_rawseti(L, -2, 2 * type.id);
    // The neighbouring slot belongs to the same type and is cleared along with it.
    lua_pushnil(L);
    lua_rawseti(L, -2, 2 * type.id + 1);
    lua_pop(L, 1);
}

}  // namespace engine::lua::pb
