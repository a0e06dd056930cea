#include "engine/lua/modules/PbCodec.h"

#include <lua.hpp>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace engine::lua::pb {

namespace {

constexpr int kMaxDepth = 100;

[[noreturn]] void Raise(lua_State* L, const char* fmt, const char* a, const char* b = "",
                        const char* c = "") {
    luaL_error(L, fmt, a, b, c);
    __builtin_unreachable();
}

std::string FieldPath(const PbType& owner, const PbField& f) {
    return owner.name.substr(1) + "." + f.name;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ParseInteger(const char* s, size_t len, uint64_t& bits) {
    const char* end = s + len;
    if (s < end && *s == '#') ++s;
    bool negative = false;
    if (s < end && (*s == '-' || *s == '+')) negative = *s++ == '-';
    int base = 10;
    if (end - s > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s += 2;
    }
    if (s == end) return false;
    uint64_t v = 0;
    for (; s < end; ++s) {
        int d = base == 16 ? HexDigit(*s) : (*s >= '0' && *s <= '9' ? *s - '0' : -1);
        if (d < 0) return false;
        if (v > (UINT64_MAX - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) return false;
        v = v * base + static_cast<uint64_t>(d);
    }
    bits = negative ? ~v + 1 : v;
    return true;
}

bool NumberToBits(lua_Number n, uint64_t& bits) {
    if (!(n >= -9223372036854775808.0 && n < 18446744073709551616.0)) return false;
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

}  // namespace

void PushInteger(lua_State* L, uint64_t bits, bool isSigned, Int64Mode mode) {
    auto s = static_cast<int64_t>(bits);
    bool wide =
        isSigned ? (s < INT32_MIN || s > static_cast<int64_t>(UINT32_MAX)) : bits > UINT32_MAX;
    if (mode == Int64Mode::Number || !wide) {
        lua_pushnumber(L, isSigned ? static_cast<lua_Number>(s) : static_cast<lua_Number>(bits));
        return;
    }
    char buf[32];
    if (mode == Int64Mode::String) {
        if (isSigned)
            std::snprintf(buf, sizeof buf, "#%" PRId64, s);
        else
            std::snprintf(buf, sizeof buf, "#%" PRIu64, bits);
    } else if (isSigned && s < 0) {
        std::snprintf(buf, sizeof buf, "#-0x%" PRIX64, ~bits + 1);
    } else {
        std::snprintf(buf, sizeof buf, "#0x%" PRIX64, bits);
    }
    lua_pushstring(L, buf);
}

bool ToInteger(lua_State* L, int index, uint64_t& bits) {
    if (lua_type(L, index) == LUA_TSTRING) {
        size_t len = 0;
        const char* s = lua_tolstring(L, index, &len);
        if (ParseInteger(s, len, bits)) return true;
        char* end = nullptr;
        double d = std::strtod(s, &end);
        return end == s + len && len > 0 && NumberToBits(d, bits);
    }
    if (lua_type(L, index) != LUA_TNUMBER) return false;
    return NumberToBits(lua_tonumber(L, index), bits);
}

const PbType& PbCodec::Sub(const PbType& owner, const PbField& f) {
    const PbType* t = state_.schema.Resolve(f);
    if (!t)
        Raise(L, "type '%s' of field '%s' is not loaded", f.typeName.c_str(),
              FieldPath(owner, f).c_str());
    return *t;
}

// ---- encoding -----------------------------------------------------------------------------

void PbCodec::Encode(const PbType& type, int index, std::string& out, int depth) {
    if (depth > kMaxDepth) Raise(L, "message %s nested too deep to encode", type.name.c_str());
    if (index < 0) index = lua_gettop(L) + index + 1;
    luaL_checkstack(L, 8, "message nested too deep");
    int names = PushNames(type);
    for (size_t i : type.WriteOrder()) {
        const PbField& f = type.fields[i];
        lua_rawgeti(L, names, static_cast<int>(i) + 1);
        lua_rawget(L, index);
        if (!lua_isnil(L, -1)) EncodeField(type, f, lua_gettop(L), out, depth);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

// Field names as script strings, by field index: fetched by number, they spare hashing each
// name on every message.
int PbCodec::PushNames(const PbType& type) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, state_.defaultsCache);
    lua_rawgeti(L, -1, -type.id);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_createtable(L, static_cast<int>(type.fields.size()), 0);
        for (size_t i = 0; i < type.fields.size(); ++i) {
            lua_pushlstring(L, type.fields[i].name.data(), type.fields[i].name.size());
            lua_rawseti(L, -2, static_cast<int>(i) + 1);
        }
        lua_pushvalue(L, -1);
        lua_rawseti(L, -3, -type.id);
    }
    lua_remove(L, -2);
    return lua_gettop(L);
}

uint64_t PbCodec::CheckInteger(const PbType& owner, const PbField& f, int index) {
    uint64_t bits = 0;
    if (!ToInteger(L, index, bits))
        Raise(L, "integer expected for field '%s', got %s", FieldPath(owner, f).c_str(),
              lua_type(L, index) == LUA_TSTRING ? lua_tostring(L, index) : luaL_typename(L, index));
    return bits;
}

int32_t PbCodec::CheckEnum(const PbType& owner, const PbField& f, int index) {
    if (lua_type(L, index) == LUA_TSTRING) {
        const PbType& e = Sub(owner, f);
        const PbEnumValue* v = e.ValueByName(lua_tostring(L, index));
        if (v) return v->number;
        uint64_t bits = 0;
        if (ToInteger(L, index, bits)) return static_cast<int32_t>(bits);
        Raise(L, "unknown enum value '%s' for field '%s'", lua_tostring(L, index),
              FieldPath(owner, f).c_str());
    }
    return static_cast<int32_t>(CheckInteger(owner, f, index));
}

bool PbCodec::IsDefault(const PbField& f, int index) {
    switch (lua_type(L, index)) {
        case LUA_TNUMBER:
            return lua_tonumber(L, index) == 0;
        case LUA_TBOOLEAN:
            return !lua_toboolean(L, index);
        case LUA_TSTRING: {
            size_t len = 0;
            const char* s = lua_tolstring(L, index, &len);
            if (f.type == TEnum) {
                const PbType* e = state_.schema.Resolve(f);
                const PbEnumValue* v = e ? e->ValueByName(s) : nullptr;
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

void PbCodec::EncodeField(const PbType& owner, const PbField& f, int index, std::string& out,
                          int depth) {
    if (!f.Repeated()) {
        if (owner.proto3 && !f.explicitPresence && IsScalar(f) && !state_.options.encodeDefaults &&
            IsDefault(f, index))
            return;
        PutVarint(out, (static_cast<uint64_t>(f.number) << 3) | WireTypeOf(f.type));
        EncodeValue(owner, f, index, out, depth);
        return;
    }
    if (!lua_istable(L, index))
        Raise(L, "table expected for field '%s', got %s", FieldPath(owner, f).c_str(),
              luaL_typename(L, index));
    if (f.type == TMessage && Sub(owner, f).isMap) {
        EncodeMap(owner, f, index, out, depth);
        return;
    }
    if (f.packed) {
        size_t start = out.size();
        for (int i = 1;; ++i) {
            lua_rawgeti(L, index, i);
            if (lua_isnil(L, -1)) {
                lua_pop(L, 1);
                break;
            }
            EncodeValue(owner, f, lua_gettop(L), out, depth);
            lua_pop(L, 1);
        }
        if (out.size() == start) return;
        std::string head;
        PutVarint(head, (static_cast<uint64_t>(f.number) << 3) | kBytes);
        PutVarint(head, out.size() - start);
        out.insert(start, head);
        return;
    }
    uint64_t tag = (static_cast<uint64_t>(f.number) << 3) | WireTypeOf(f.type);
    for (int i = 1;; ++i) {
        lua_rawgeti(L, index, i);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            break;
        }
        PutVarint(out, tag);
        EncodeValue(owner, f, lua_gettop(L), out, depth);
        lua_pop(L, 1);
    }
}

void PbCodec::EncodeMap(const PbType& owner, const PbField& f, int index, std::string& out,
                        int depth) {
    const PbType& entry = Sub(owner, f);
    const PbField* key = entry.FieldByNumber(1);
    const PbField* value = entry.FieldByNumber(2);
    if (!key || !value) Raise(L, "map entry %s lacks its key or value", entry.name.c_str());
    uint64_t tag = (static_cast<uint64_t>(f.number) << 3) | kBytes;
    lua_pushnil(L);
    while (lua_next(L, index)) {
        int top = lua_gettop(L);
        PutVarint(out, tag);
        size_t start = out.size();
        PutVarint(out, (1u << 3) | WireTypeOf(key->type));
        EncodeValue(entry, *key, top - 1, out, depth);
        PutVarint(out, (2u << 3) | WireTypeOf(value->type));
        EncodeValue(entry, *value, top, out, depth);
        std::string len;
        PutVarint(len, out.size() - start);
        out.insert(start, len);
        lua_pop(L, 1);
    }
}

void PbCodec::EncodeValue(const PbType& owner, const PbField& f, int index, std::string& out,
                          int depth) {
    switch (f.type) {
        case TDouble:
        case TFloat: {
            if (lua_type(L, index) != LUA_TNUMBER && !lua_isnumber(L, index))
                Raise(L, "number expected for field '%s', got %s", FieldPath(owner, f).c_str(),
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
            PutVarint(out, static_cast<uint64_t>(static_cast<int64_t>(
                               static_cast<int32_t>(CheckInteger(owner, f, index)))));
            return;
        case TInt64:
        case TUint64:
            PutVarint(out, CheckInteger(owner, f, index));
            return;
        case TUint32:
            PutVarint(out, static_cast<uint32_t>(CheckInteger(owner, f, index)));
            return;
        case TSint32:
            PutVarint(out, ZigZag(static_cast<int32_t>(CheckInteger(owner, f, index))));
            return;
        case TSint64:
            PutVarint(out, ZigZag(static_cast<int64_t>(CheckInteger(owner, f, index))));
            return;
        case TFixed32:
        case TSfixed32:
            PutFixed32(out, static_cast<uint32_t>(CheckInteger(owner, f, index)));
            return;
        case TFixed64:
        case TSfixed64:
            PutFixed64(out, CheckInteger(owner, f, index));
            return;
        case TBool:
            if (lua_type(L, index) == LUA_TBOOLEAN) {
                PutVarint(out, lua_toboolean(L, index) ? 1 : 0);
            } else {
                PutVarint(out, CheckInteger(owner, f, index) != 0 ? 1 : 0);
            }
            return;
        case TEnum:
            PutVarint(out, static_cast<uint64_t>(static_cast<int64_t>(CheckEnum(owner, f, index))));
            return;
        case TString:
        case TBytes: {
            int t = lua_type(L, index);
            if (t != LUA_TSTRING && t != LUA_TNUMBER)
                Raise(L, "string expected for field '%s', got %s", FieldPath(owner, f).c_str(),
                      luaL_typename(L, index));
            size_t len = 0;
            const char* s = lua_tolstring(L, index, &len);
            PutVarint(out, len);
            out.append(s, len);
            return;
        }
        case TMessage: {
            if (!lua_istable(L, index))
                Raise(L, "table expected for field '%s', got %s", FieldPath(owner, f).c_str(),
                      luaL_typename(L, index));
            const PbType& sub = Sub(owner, f);
            size_t start = out.size();
            Encode(sub, index, out, depth + 1);
            std::string len;
            PutVarint(len, out.size() - start);
            out.insert(start, len);
            return;
        }
        default:
            Raise(L, "field '%s' has type %s, which cannot be encoded", FieldPath(owner, f).c_str(),
                  TypeName(f.type));
    }
}

// ---- decoding -----------------------------------------------------------------------------

void PbCodec::Decode(const PbType& type, const uint8_t* data, size_t size, int depth) {
    if (depth > kMaxDepth) Raise(L, "message %s nested too deep to decode", type.name.c_str());
    luaL_checkstack(L, 8, "message nested too deep");
    const PbOptions& o = state_.options;
    bool useDefaults =
        o.defaults == DefaultsMode::Use || (o.defaults == DefaultsMode::Auto && type.proto3);
    int table = lua_gettop(L);
    PrepareTable(type, table);
    int names = PushNames(type);
    std::vector<char> seen(useDefaults ? type.fields.size() : 0);
    Reader r{data, data + size};
    while (!r.AtEnd()) {
        const uint8_t* at = r.p;
        uint64_t tag = 0;
        if (!r.Varint(tag) || (tag >> 3) == 0 || (tag >> 3) > 536870911) {
            char where[32];
            std::snprintf(where, sizeof where, "%zu", static_cast<size_t>(at - data));
            Raise(L, "invalid bytes in %s at offset %s: bad field tag", type.name.c_str(), where);
        }
        auto number = static_cast<int32_t>(tag >> 3);
        int wt = static_cast<int>(tag & 7);
        const PbField* f = type.FieldByNumber(number);
        if (!f || f->type == TGroup) {
            if (!r.Skip(wt, number))
                Raise(L, "invalid bytes in %s: unknown field %s is truncated", type.name.c_str(),
                      std::to_string(number).c_str());
            continue;
        }
        DecodeField(type, *f, wt, r, depth, table, names);
        if (useDefaults) seen[f - type.fields.data()] = 1;
    }
    if (useDefaults) FillDefaults(type, table, names, seen);
    lua_settop(L, table);
}

// Gives the fields that did not arrive their defaults; filling only those spares a message
// that carries every field any copying.
void PbCodec::FillDefaults(const PbType& type, int table, int names,
                           const std::vector<char>& seen) {
    PushDefaults(type);
    int defaults = lua_gettop(L);
    for (size_t i = 0; i < type.fields.size(); ++i) {
        if (seen[i]) continue;
        lua_rawgeti(L, names, static_cast<int>(i) + 1);
        lua_pushvalue(L, -1);
        lua_rawget(L, defaults);
        if (lua_isnil(L, -1))
            lua_pop(L, 2);
        else
            lua_rawset(L, table);
    }
    lua_settop(L, defaults - 1);
}

// Readies a fresh table for the fields: the defaults metatable or empty lists, as the
// options ask.
void PbCodec::PrepareTable(const PbType& type, int table) {
    const PbOptions& o = state_.options;
    if (o.defaults == DefaultsMode::Metatable) {
        PushDefaultsMetatable(type);
        lua_setmetatable(L, table);
    }
    if (!o.decodeDefaultArray) return;
    for (const PbField& f : type.fields) {
        if (!f.Repeated()) continue;
        lua_newtable(L);
        lua_setfield(L, table, f.name.c_str());
    }
}

void PbCodec::DecodeField(const PbType& owner, const PbField& f, int wt, Reader& r, int depth,
                          int table, int names) {
    bool packable = IsPackable(f.type);
    bool packedRun = f.Repeated() && packable && wt == kBytes;
    if (!packedRun && wt != WireTypeOf(f.type)) {
        char got[8];
        std::snprintf(got, sizeof got, "%d", wt);
        Raise(L, "type mismatch for field '%s': wire type %s does not carry %s",
              FieldPath(owner, f).c_str(), got, TypeName(f.type));
    }
    lua_rawgeti(L, names, static_cast<int>(&f - owner.fields.data()) + 1);
    if (!f.Repeated()) {
        if (f.type == TMessage) {
            lua_pushvalue(L, -1);
            lua_rawget(L, table);  // a message seen twice merges
            if (!lua_istable(L, -1)) {
                lua_pop(L, 1);
                NewTable(Sub(owner, f));
            }
            Reader sub{};
            if (!r.Bytes(sub))
                Raise(L, "invalid bytes for field '%s': message is truncated",
                      FieldPath(owner, f).c_str());
            Decode(Sub(owner, f), sub.p, sub.Left(), depth + 1);
        } else {
            PushValue(owner, f, r, depth);
        }
        lua_rawset(L, table);
        if (f.oneof >= 0 && !f.proto3Optional && f.oneof < static_cast<int>(owner.oneofs.size())) {
            lua_pushstring(L, f.name.c_str());
            lua_setfield(L, table, owner.oneofs[f.oneof].c_str());
        }
        return;
    }
    lua_pushvalue(L, -1);
    lua_rawget(L, table);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -2);
        lua_pushvalue(L, -2);
        lua_rawset(L, table);
    }
    lua_remove(L, -2);  // the list or map is now on the top
    if (f.type == TMessage && Sub(owner, f).isMap) {
        DecodeMapEntry(owner, f, r, depth);
    } else if (packedRun) {
        Reader sub{};
        if (!r.Bytes(sub))
            Raise(L, "invalid bytes for field '%s': packed list is truncated",
                  FieldPath(owner, f).c_str());
        int n = static_cast<int>(lua_objlen(L, -1));
        while (!sub.AtEnd()) {
            PushValue(owner, f, sub, depth);
            lua_rawseti(L, -2, ++n);
        }
    } else {
        int n = static_cast<int>(lua_objlen(L, -1));
        PushValue(owner, f, r, depth);
        lua_rawseti(L, -2, n + 1);
    }
    lua_pop(L, 1);
}

void PbCodec::DecodeMapEntry(const PbType& owner, const PbField& f, Reader& r, int depth) {
    const PbType& entry = Sub(owner, f);
    const PbField* key = entry.FieldByNumber(1);
    const PbField* value = entry.FieldByNumber(2);
    Reader sub{};
    if (!key || !value || !r.Bytes(sub))
        Raise(L, "invalid bytes for map field '%s'", FieldPath(owner, f).c_str());
    int map = lua_gettop(L);
    if (!PushFieldDefault(entry, *key)) lua_pushnil(L);
    if (value->type == TMessage)
        lua_newtable(L);
    else if (!PushFieldDefault(entry, *value))
        lua_pushnil(L);
    while (!sub.AtEnd()) {
        uint64_t tag = 0;
        if (!sub.Varint(tag))
            Raise(L, "invalid bytes for map field '%s'", FieldPath(owner, f).c_str());
        int number = static_cast<int>(tag >> 3);
        int wt = static_cast<int>(tag & 7);
        const PbField* which = number == 1 ? key : number == 2 ? value : nullptr;
        if (!which) {
            if (!sub.Skip(wt, number))
                Raise(L, "invalid bytes for map field '%s'", FieldPath(owner, f).c_str());
            continue;
        }
        if (wt != WireTypeOf(which->type))
            Raise(L, "type mismatch in map field '%s'", FieldPath(owner, f).c_str());
        if (which->type == TMessage) {
            lua_pop(L, 1);
            NewTable(Sub(entry, *which));
            Reader msg{};
            if (!sub.Bytes(msg))
                Raise(L, "invalid bytes for map field '%s'", FieldPath(owner, f).c_str());
            Decode(Sub(entry, *which), msg.p, msg.Left(), depth + 1);
        } else {
            PushValue(entry, *which, sub, depth);
            lua_replace(L, map + number);
        }
    }
    if (lua_isnil(L, map + 1))
        Raise(L, "map field '%s' has an entry without a key", FieldPath(owner, f).c_str());
    lua_rawset(L, map);
}

void PbCodec::PushValue(const PbType& owner, const PbField& f, Reader& r, int depth) {
    uint64_t v = 0;
    uint32_t v32 = 0;
    bool ok = true;
    Int64Mode mode = state_.options.int64;
    switch (f.type) {
        case TDouble:
            if ((ok = r.Fixed64(v))) {
                double d;
                std::memcpy(&d, &v, sizeof d);
                lua_pushnumber(L, d);
            }
            break;
        case TFloat:
            if ((ok = r.Fixed32(v32))) {
                float d;
                std::memcpy(&d, &v32, sizeof d);
                lua_pushnumber(L, d);
            }
            break;
        case TInt32:
            if ((ok = r.Varint(v))) lua_pushnumber(L, static_cast<int32_t>(v));
            break;
        case TUint32:
            if ((ok = r.Varint(v))) lua_pushnumber(L, static_cast<uint32_t>(v));
            break;
        case TSint32:
            if ((ok = r.Varint(v))) lua_pushnumber(L, static_cast<int32_t>(UnZigZag(v)));
            break;
        case TInt64:
            if ((ok = r.Varint(v))) PushInteger(L, v, true, mode);
            break;
        case TUint64:
            if ((ok = r.Varint(v))) PushInteger(L, v, false, mode);
            break;
        case TSint64:
            if ((ok = r.Varint(v))) PushInteger(L, static_cast<uint64_t>(UnZigZag(v)), true, mode);
            break;
        case TFixed32:
            if ((ok = r.Fixed32(v32))) lua_pushnumber(L, v32);
            break;
        case TSfixed32:
            if ((ok = r.Fixed32(v32))) lua_pushnumber(L, static_cast<int32_t>(v32));
            break;
        case TFixed64:
            if ((ok = r.Fixed64(v))) PushInteger(L, v, false, mode);
            break;
        case TSfixed64:
            if ((ok = r.Fixed64(v))) PushInteger(L, v, true, mode);
            break;
        case TBool:
            if ((ok = r.Varint(v))) lua_pushboolean(L, v != 0);
            break;
        case TEnum:
            if ((ok = r.Varint(v))) {
                auto n = static_cast<int32_t>(v);
                const PbType* e = state_.options.enumAsValue ? nullptr : state_.schema.Resolve(f);
                const PbEnumValue* named = e ? e->ValueByNumber(n) : nullptr;
                if (named)
                    lua_pushlstring(L, named->name.data(), named->name.size());
                else
                    lua_pushnumber(L, n);
            }
            break;
        case TString:
        case TBytes: {
            Reader sub{};
            if ((ok = r.Bytes(sub)))
                lua_pushlstring(L, reinterpret_cast<const char*>(sub.p), sub.Left());
            break;
        }
        case TMessage: {
            Reader sub{};
            if ((ok = r.Bytes(sub))) {
                const PbType& type = Sub(owner, f);
                NewTable(type);
                Decode(type, sub.p, sub.Left(), depth + 1);
            }
            break;
        }
        default:
            ok = false;
    }
    if (!ok)
        Raise(L, "invalid bytes for field '%s': %s value is truncated", FieldPath(owner, f).c_str(),
              TypeName(f.type));
}

// ---- defaults -----------------------------------------------------------------------------

bool PbCodec::PushFieldDefault(const PbType& owner, const PbField& f) {
    if (f.Repeated() || !IsScalar(f)) return false;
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
            if (f.hasDefault && !ParseInteger(d.data(), d.size(), bits)) bits = 0;
            bool isSigned =
                f.type != TUint32 && f.type != TUint64 && f.type != TFixed32 && f.type != TFixed64;
            PushInteger(L, bits, isSigned, state_.options.int64);
            return true;
        }
    }
}

void PbCodec::NewTable(const PbType& type) {
    lua_createtable(L, 0, static_cast<int>(type.fields.size()));
}

// The cache holds a type's defaults at twice its id and their metatable just after.
void PbCodec::PushDefaults(const PbType& type) {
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
    lua_pushvalue(L, -1);
    lua_rawseti(L, -3, 2 * type.id);
    lua_remove(L, -2);
}

// Decoded messages read their absent fields through this metatable.
void PbCodec::PushDefaultsMetatable(const PbType& type) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, state_.defaultsCache);
    lua_rawgeti(L, -1, 2 * type.id + 1);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_createtable(L, 0, 1);
        PushDefaults(type);
        lua_setfield(L, -2, "__index");
        lua_pushvalue(L, -1);
        lua_rawseti(L, -3, 2 * type.id + 1);
    }
    lua_remove(L, -2);
}

void PbCodec::SetDefaults(const PbType& type, int index) {
    if (index < 0) index = lua_gettop(L) + index + 1;
    lua_rawgeti(L, LUA_REGISTRYINDEX, state_.defaultsCache);
    if (lua_istable(L, index))
        lua_pushvalue(L, index);
    else
        lua_pushnil(L);
    lua_rawseti(L, -2, 2 * type.id);
    lua_pushnil(L);
    lua_rawseti(L, -2, 2 * type.id + 1);
    lua_pop(L, 1);
}

}  // namespace engine::lua::pb
