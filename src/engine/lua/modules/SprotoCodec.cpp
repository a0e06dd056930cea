#include "engine/lua/modules/SprotoCodec.h"

#include <lua.hpp>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/lua/modules/SprotoWire.h"

namespace engine::lua::sproto {

namespace {

constexpr int kMaxDepth = 64;
constexpr uint32_t kMaxInline = 0x7ffe;

const char* KindName(const Field& f) {
    switch (f.kind) {
        case Kind::Integer:
            return "integer";
        case Kind::Boolean:
            return "boolean";
        case Kind::String:
            return "string";
        case Kind::Double:
            return "double";
        case Kind::Struct:
            return "table";
    }
    return "?";
}

const char* Article(const char* kind) {
    return kind[0] == 'i' ? "an" : "a";
}

// The texts scripts match on: ".name is not an integer (Type is string)", with "[i]" after
// the name for an element of an array.
[[noreturn]] void Mismatch(lua_State* L, const Type& t, const Field& f, int index, int element) {
    const char* kind = f.kind == Kind::Struct ? "table" : KindName(f);
    if (element > 0)
        luaL_error(L, "%s.%s[%d] is not %s %s (Type is %s)", t.name.c_str(), f.name.c_str(),
                   element, Article(kind), kind, luaL_typename(L, index));
    else
        luaL_error(L, "%s.%s is not %s %s (Type is %s)", t.name.c_str(), f.name.c_str(),
                   Article(kind), kind, luaL_typename(L, index));
    __builtin_unreachable();
}

[[noreturn]] void NotAnArray(lua_State* L, const Type& t, const Field& f, int index) {
    luaL_error(L, "%s.*%s(%d) should be a table or userdata (Is a %s)", t.name.c_str(),
               f.name.c_str(), f.tag, luaL_typename(L, index));
    __builtin_unreachable();
}

// Walks the entries of an array or map table, through its __pairs when it has one, so that
// proxy tables encode what they stand for. `fn` sees the key at -2 and the value at -1 and
// must leave the stack as it found it.
template <class Fn>
void ForEachPair(lua_State* L, int table, Fn&& fn) {
    if (luaL_getmetafield(L, table, "__pairs")) {
        lua_pushvalue(L, table);
        lua_call(L, 1, 3);  // iterator, state, first key
        int iter = lua_gettop(L) - 2;
        for (;;) {
            lua_pushvalue(L, iter);
            lua_pushvalue(L, iter + 1);
            lua_pushvalue(L, iter + 2);
            lua_call(L, 2, 2);
            if (lua_isnil(L, -2)) {
                lua_pop(L, 2);
                break;
            }
            lua_pushvalue(L, -2);
            lua_replace(L, iter + 2);
            fn();
            lua_pop(L, 2);
        }
        lua_pop(L, 3);
        return;
    }
    lua_pushnil(L);
    while (lua_next(L, table)) {
        fn();
        lua_pop(L, 1);
    }
}

class Encoder {
public:
    explicit Encoder(lua_State* L) : L(L) {}

    std::string Record(const Type& type, int index, int depth) {
        if (depth > kMaxDepth)
            luaL_error(L, "table nesting too deep to encode %s", type.name.c_str());
        index = Abs(index);
        luaL_checkstack(L, 12, "table nesting too deep");
        std::string header, data;
        int count = 0;
        int last = -1;
        for (const Field& f : type.fields) {
            lua_getfield(L, index, f.name.c_str());
            if (!lua_isnil(L, -1)) {
                Skip(header, count, f.tag - last - 1);
                last = f.tag;
                ++count;
                Value(type, f, -1, depth, header, data);
            }
            lua_pop(L, 1);
        }
        std::string out;
        PutU16(out, static_cast<uint32_t>(count));
        return out + header + data;
    }

private:
    int Abs(int i) const { return i > 0 || i <= LUA_REGISTRYINDEX ? i : lua_gettop(L) + i + 1; }

    static void Skip(std::string& header, int& count, int tags) {
        while (tags > 0) {
            int n = tags > 0x8000 ? 0x8000 : tags;
            PutU16(header, static_cast<uint32_t>(2 * n - 1));
            ++count;
            tags -= n;
        }
    }

    static void Chunk(std::string& data, const std::string& bytes) {
        PutU32(data, static_cast<uint32_t>(bytes.size()));
        data += bytes;
    }

    // Numbers, and strings that read as numbers, as the core has always taken them.
    int64_t Integer(const Type& t, const Field& f, int index, int element) {
        int type = lua_type(L, index);
        if (type != LUA_TNUMBER && !(type == LUA_TSTRING && lua_isnumber(L, index)))
            Mismatch(L, t, f, index, element);
        lua_Number n = lua_tonumber(L, index);
        if (f.scale) n = std::round(n * static_cast<lua_Number>(f.scale));
        if (!(n >= -9223372036854775808.0 && n < 9223372036854775808.0))
            luaL_error(L, "%s.%s(%d) is out of the integer range", t.name.c_str(), f.name.c_str(),
                       f.tag);
        return static_cast<int64_t>(n);
    }

    void Value(const Type& t, const Field& f, int index, int depth, std::string& header,
               std::string& data) {
        if (f.array) {
            if (!lua_istable(L, index)) NotAnArray(L, t, f, index);
            PutU16(header, 0);
            Chunk(data, Array(t, f, Abs(index), depth));
            return;
        }
        switch (f.kind) {
            case Kind::Integer: {
                int64_t v = Integer(t, f, index, 0);
                if (v >= 0 && v <= kMaxInline) {
                    PutU16(header, static_cast<uint32_t>((v + 1) * 2));
                    return;
                }
                PutU16(header, 0);
                std::string bytes;
                if (v >= INT32_MIN && v <= INT32_MAX)
                    PutU32(bytes, static_cast<uint32_t>(v));
                else
                    PutU64(bytes, static_cast<uint64_t>(v));
                Chunk(data, bytes);
                return;
            }
            case Kind::Boolean:
                if (!lua_isboolean(L, index)) Mismatch(L, t, f, index, 0);
                PutU16(header, lua_toboolean(L, index) ? 4 : 2);
                return;
            default:
                PutU16(header, 0);
                Chunk(data, Single(t, f, index, depth, 0));
        }
    }

    // A value that lives in the data part, without its length.
    std::string Single(const Type& t, const Field& f, int index, int depth, int element) {
        switch (f.kind) {
            case Kind::String: {
                if (lua_type(L, index) != LUA_TSTRING) Mismatch(L, t, f, index, element);
                size_t len = 0;
                const char* s = lua_tolstring(L, index, &len);
                return std::string(s, len);
            }
            case Kind::Double: {
                if (lua_type(L, index) != LUA_TNUMBER) Mismatch(L, t, f, index, element);
                double d = lua_tonumber(L, index);
                uint64_t bits;
                std::memcpy(&bits, &d, sizeof bits);
                std::string out;
                PutU64(out, bits);
                return out;
            }
            case Kind::Struct:
                if (!lua_istable(L, index)) Mismatch(L, t, f, index, element);
                return Record(*t.schema->TypeAt(f.type), index, depth + 1);
            default:
                Mismatch(L, t, f, index, element);
        }
    }

    // One element of a plain array, the value on the top of the stack.
    void Element(const Type& t, const Field& f, int depth, int element, std::vector<int64_t>& ints,
                 std::string& out) {
        if (f.kind == Kind::Integer) {
            ints.push_back(Integer(t, f, -1, element));
        } else if (f.kind == Kind::Boolean) {
            if (!lua_isboolean(L, -1)) Mismatch(L, t, f, -1, element);
            out.push_back(lua_toboolean(L, -1) ? 1 : 0);
        } else if (f.kind == Kind::Double) {
            if (out.empty()) out.push_back(8);
            out += Single(t, f, -1, depth, element);
        } else {
            Chunk(out, Single(t, f, -1, depth, element));
        }
    }

    std::string Array(const Type& t, const Field& f, int index, int depth) {
        if (f.kind == Kind::Struct && (f.key >= 0 || f.map)) return KeyedArray(t, f, index, depth);
        std::vector<int64_t> ints;
        std::string out;
        if (lua_getmetatable(L, index)) {
            // A proxy: its elements come from __pairs, else from indexing it.
            lua_pop(L, 1);
            int n = 0;
            if (luaL_getmetafield(L, index, "__pairs")) {
                lua_pop(L, 1);
                ForEachPair(L, index, [&] { Element(t, f, depth, ++n, ints, out); });
            } else {
                for (int i = 1;; ++i) {
                    lua_pushinteger(L, i);
                    lua_gettable(L, index);
                    if (lua_isnil(L, -1)) {
                        lua_pop(L, 1);
                        break;
                    }
                    Element(t, f, depth, i, ints, out);
                    lua_pop(L, 1);
                }
            }
        } else {
            for (int i = 1;; ++i) {
                lua_rawgeti(L, index, i);
                if (lua_isnil(L, -1)) {
                    lua_pop(L, 1);
                    break;
                }
                Element(t, f, depth, i, ints, out);
                lua_pop(L, 1);
            }
        }
        if (f.kind == Kind::Integer && !ints.empty()) {
            bool wide = false;
            for (int64_t v : ints) wide = wide || v < INT32_MIN || v > INT32_MAX;
            out.push_back(wide ? 8 : 4);
            for (int64_t v : ints) {
                if (wide)
                    PutU64(out, static_cast<uint64_t>(v));
                else
                    PutU32(out, static_cast<uint32_t>(v));
            }
        }
        return out;
    }

    // Records held by key: a keyed array by any key, a map as key -> value.
    std::string KeyedArray(const Type& t, const Field& f, int index, int depth) {
        const Type& sub = *t.schema->TypeAt(f.type);
        std::string out;
        int n = 0;
        ForEachPair(L, index, [&] {
            ++n;
            if (f.map) {
                lua_createtable(L, 0, 2);
                lua_pushvalue(L, -3);
                lua_setfield(L, -2, sub.fields[0].name.c_str());
                lua_pushvalue(L, -2);
                lua_setfield(L, -2, sub.fields[1].name.c_str());
                Chunk(out, Record(sub, -1, depth + 1));
                lua_pop(L, 1);
            } else {
                if (!lua_istable(L, -1)) Mismatch(L, t, f, -1, n);
                Chunk(out, Record(sub, -1, depth + 1));
            }
        });
        return out;
    }

    lua_State* L;
};

class Decoder {
public:
    explicit Decoder(lua_State* L) : L(L) {}

    size_t Record(const Type& type, const uint8_t* data, size_t size, int depth) {
        if (depth > kMaxDepth) luaL_error(L, "decode error: %s nested too deep", type.name.c_str());
        std::vector<WireField> fields;
        size_t used = 0;
        if (!ReadRecord(data, size, fields, used))
            luaL_error(L, "decode error: %s is truncated", type.name.c_str());
        luaL_checkstack(L, 8, "decode error: out of stack");
        for (const WireField& w : fields) {
            const Field* f = type.FindTag(w.tag);
            if (!f) continue;  // a field of a newer schema
            if (f->array) {
                if (w.isInline) Bad(type, *f);
                Array(type, *f, w, depth);
            } else {
                Value(type, *f, w, depth);
            }
            lua_setfield(L, -2, f->name.c_str());
        }
        return used;
    }

private:
    [[noreturn]] void Bad(const Type& t, const Field& f) {
        luaL_error(L, "decode error: bad %s for %s.%s(%d)", KindName(f), t.name.c_str(),
                   f.name.c_str(), f.tag);
        __builtin_unreachable();
    }

    void PushInteger(const Field& f, int64_t v) {
        if (f.scale)
            lua_pushnumber(L, static_cast<lua_Number>(v) / static_cast<lua_Number>(f.scale));
        else
            lua_pushnumber(L, static_cast<lua_Number>(v));
    }

    void Value(const Type& t, const Field& f, const WireField& w, int depth) {
        switch (f.kind) {
            case Kind::Integer: {
                int64_t v = 0;
                if (!ReadInteger(w, v)) Bad(t, f);
                PushInteger(f, v);
                return;
            }
            case Kind::Boolean:
                if (!w.isInline) Bad(t, f);
                lua_pushboolean(L, w.value != 0);
                return;
            default:
                if (w.isInline) Bad(t, f);
                Single(t, f, w.data, w.size, depth);
        }
    }

    void Single(const Type& t, const Field& f, const uint8_t* p, size_t n, int depth) {
        if (f.kind == Kind::String) {
            lua_pushlstring(L, reinterpret_cast<const char*>(p), n);
        } else if (f.kind == Kind::Double) {
            if (n != 8) Bad(t, f);
            uint64_t bits = ReadU64(p);
            double d;
            std::memcpy(&d, &bits, sizeof d);
            lua_pushnumber(L, d);
        } else {
            lua_newtable(L);
            Record(*t.schema->TypeAt(f.type), p, n, depth + 1);
        }
    }

    void Array(const Type& t, const Field& f, const WireField& w, int depth) {
        lua_newtable(L);
        if (w.size == 0) return;
        switch (f.kind) {
            case Kind::Integer:
            case Kind::Double:
                Fixed(t, f, w);
                return;
            case Kind::Boolean:
                for (uint32_t i = 0; i < w.size; ++i) {
                    lua_pushboolean(L, w.data[i] != 0);
                    lua_rawseti(L, -2, static_cast<int>(i + 1));
                }
                return;
            default:
                Elements(t, f, w, depth);
        }
    }

    void Fixed(const Type& t, const Field& f, const WireField& w) {
        uint32_t width = w.data[0];
        bool ok = f.kind == Kind::Double ? width == 8 : (width == 4 || width == 8);
        if (!ok || (w.size - 1) % width != 0) Bad(t, f);
        int n = 0;
        for (uint32_t at = 1; at < w.size; at += width) {
            const uint8_t* p = w.data + at;
            if (f.kind == Kind::Double) {
                uint64_t bits = ReadU64(p);
                double d;
                std::memcpy(&d, &bits, sizeof d);
                lua_pushnumber(L, d);
            } else {
                PushInteger(f, width == 4 ? static_cast<int32_t>(ReadU32(p))
                                          : static_cast<int64_t>(ReadU64(p)));
            }
            lua_rawseti(L, -2, ++n);
        }
    }

    void Elements(const Type& t, const Field& f, const WireField& w, int depth) {
        int n = 0;
        uint32_t at = 0;
        while (at < w.size) {
            if (w.size - at < 4) Bad(t, f);
            uint32_t len = ReadU32(w.data + at);
            at += 4;
            if (w.size - at < len) Bad(t, f);
            Single(t, f, w.data + at, len, depth);
            at += len;
            if (f.kind == Kind::Struct && (f.key >= 0 || f.map))
                Keyed(t, f);
            else
                lua_rawseti(L, -2, ++n);
        }
    }

    // The decoded record on the top goes into the array below it under its key.
    void Keyed(const Type& t, const Field& f) {
        const Type& sub = *t.schema->TypeAt(f.type);
        const Field& keyField = f.map ? sub.fields[0] : *sub.FindTag(f.key);
        lua_getfield(L, -1, keyField.name.c_str());
        if (lua_isnil(L, -1)) Bad(t, f);
        if (f.map) {
            lua_getfield(L, -2, sub.fields[1].name.c_str());
            lua_rawset(L, -4);
            lua_pop(L, 1);
        } else {
            lua_insert(L, -2);
            lua_rawset(L, -3);
        }
    }

    lua_State* L;
};

// An array's empty value names its element type under "__array", as a record's names its
// type under "__type".
void PushEmpty(lua_State* L, const Type& t, const Field& f) {
    if (f.array) {
        lua_createtable(L, 0, 1);
        if (f.kind == Kind::Struct)
            lua_pushstring(L, t.schema->TypeAt(f.type)->name.c_str());
        else
            lua_pushstring(L, f.binary ? "binary" : KindName(f));
        lua_setfield(L, -2, "__array");
        return;
    }
    switch (f.kind) {
        case Kind::Integer:
        case Kind::Double:
            lua_pushnumber(L, 0);
            break;
        case Kind::Boolean:
            lua_pushboolean(L, 0);
            break;
        case Kind::String:
            lua_pushliteral(L, "");
            break;
        case Kind::Struct:
            lua_createtable(L, 0, 1);
            lua_pushstring(L, t.schema->TypeAt(f.type)->name.c_str());
            lua_setfield(L, -2, "__type");
            break;
    }
}

int NonZero(const uint8_t* group) {
    int n = 0;
    for (int i = 0; i < 8; ++i) n += group[i] != 0;
    return n;
}

}  // namespace

std::string SprotoCodec::Encode(lua_State* L, const Type& type, int index) {
    return Encoder(L).Record(type, index, 0);
}

size_t SprotoCodec::Decode(lua_State* L, const Type& type, const uint8_t* data, size_t size) {
    return Decoder(L).Record(type, data, size, 0);
}

void SprotoCodec::PushDefault(lua_State* L, const Type& type) {
    lua_createtable(L, 0, static_cast<int>(type.fields.size()) + 1);
    for (const Field& f : type.fields) {
        PushEmpty(L, type, f);
        lua_setfield(L, -2, f.name.c_str());
    }
}

std::string SprotoCodec::Pack(const uint8_t* data, size_t size) {
    size_t groups = (size + 7) / 8;
    std::vector<uint8_t> padded(groups * 8, 0);
    if (size) std::memcpy(padded.data(), data, size);
    std::string out;
    for (size_t g = 0; g < groups;) {
        const uint8_t* group = &padded[g * 8];
        if (NonZero(group) == 8) {
            // A full group starts a raw run, which nearly full groups may join: cheaper than
            // a bitmap for each of them.
            size_t end = g + 1;
            while (end < groups && end - g < 256 && NonZero(&padded[end * 8]) >= 6) ++end;
            out.push_back(static_cast<char>(0xff));
            out.push_back(static_cast<char>(end - g - 1));
            out.append(reinterpret_cast<const char*>(group), (end - g) * 8);
            g = end;
            continue;
        }
        uint8_t bits = 0;
        std::string bytes;
        for (int i = 0; i < 8; ++i) {
            if (!group[i]) continue;
            bits |= static_cast<uint8_t>(1u << i);
            bytes.push_back(static_cast<char>(group[i]));
        }
        out.push_back(static_cast<char>(bits));
        out += bytes;
        ++g;
    }
    return out;
}

bool SprotoCodec::Unpack(const uint8_t* data, size_t size, std::string& out) {
    out.clear();
    size_t at = 0;
    while (at < size) {
        uint8_t bits = data[at++];
        if (bits == 0xff) {
            if (at >= size) return false;
            size_t n = (static_cast<size_t>(data[at++]) + 1) * 8;
            if (size - at < n) return false;
            out.append(reinterpret_cast<const char*>(data + at), n);
            at += n;
            continue;
        }
        for (int i = 0; i < 8; ++i) {
            if (!(bits & (1u << i))) {
                out.push_back('\0');
                continue;
            }
            if (at >= size) return false;
            out.push_back(static_cast<char>(data[at++]));
        }
    }
    return true;
}

}  // namespace engine::lua::sproto
