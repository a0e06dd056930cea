// The core of the sproto library: schemas from their binary form, encode and decode between
// tables and records, and the 0-packing of the wire bytes.
#include <lua.hpp>

#include <array>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/lua/modules/Modules.h"
#include "engine/lua/modules/SprotoCodec.h"
#include "engine/lua/modules/SprotoSchema.h"

namespace {

using engine::lua::sproto::Protocol;
using engine::lua::sproto::SprotoCodec;
using engine::lua::sproto::SprotoSchema;
using engine::lua::sproto::Type;

constexpr const char* kMeta = "engine.sproto";
constexpr const char* kTypeMeta = "engine.sproto.type";
constexpr const char* kSharedHandles = "engine.sproto.shared";
constexpr int kSlots = 16;

struct Holder {
    SprotoSchema* schema = nullptr;
    bool shared = false;  // owned by the shared slots, never freed by the state
};

// Schemas shared between states live as long as the process; one replaced in its slot may
// still be in use by another state, so it is retired, not freed.
struct SharedSlots {
    std::mutex mutex;
    std::array<SprotoSchema*, kSlots> slots{};
    std::vector<std::unique_ptr<SprotoSchema>> owned;
};

SharedSlots& Shared() {
    static SharedSlots shared;
    return shared;
}

bool IsShared(const SprotoSchema* schema) {
    SharedSlots& s = Shared();
    std::lock_guard lock(s.mutex);
    for (const auto& p : s.owned)
        if (p.get() == schema) return true;
    return false;
}

const SprotoSchema* CheckSchema(lua_State* L, int index) {
    if (lua_islightuserdata(L, index)) {
        auto* schema = static_cast<const SprotoSchema*>(lua_touserdata(L, index));
        if (!IsShared(schema)) luaL_argerror(L, index, "not a shared sproto");
        return schema;
    }
    auto* holder = static_cast<Holder*>(luaL_checkudata(L, index, kMeta));
    if (!holder->schema) luaL_argerror(L, index, "sproto was deleted");
    return holder->schema;
}

struct TypeHandle {
    const Type* type;
};

// The response type of a protocol declared with "response nil" is the null type: it encodes
// as no bytes and decodes to nothing, which is what the RPC helpers written over this module
// expect of it.
bool IsNullType(lua_State* L, int index) {
    return lua_islightuserdata(L, index) && lua_touserdata(L, index) == nullptr;
}

const Type* CheckType(lua_State* L, int index) {
    return static_cast<TypeHandle*>(luaL_checkudata(L, index, kTypeMeta))->type;
}

// The table of a schema's type handles: the environment of a schema the state owns, a
// registry entry for a shared one.
void PushHandleCache(lua_State* L, int schema) {
    if (!lua_islightuserdata(L, schema)) {
        lua_getfenv(L, schema);
        return;
    }
    lua_getfield(L, LUA_REGISTRYINDEX, kSharedHandles);
    lua_pushvalue(L, schema);
    lua_rawget(L, -2);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, schema);
        lua_pushvalue(L, -2);
        lua_rawset(L, -4);
    }
    lua_remove(L, -2);
}

// Pushes the one handle of a type (nil for none). The handle anchors its schema, so the
// schema lives while a script holds any of its types.
void PushType(lua_State* L, int schema, const SprotoSchema& s, const Type* type) {
    if (!type) {
        lua_pushnil(L);
        return;
    }
    int slot = static_cast<int>(type - s.Types().data()) + 1;
    PushHandleCache(L, schema);
    lua_rawgeti(L, -1, slot);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        auto* handle = static_cast<TypeHandle*>(lua_newuserdata(L, sizeof(TypeHandle)));
        handle->type = type;
        luaL_getmetatable(L, kTypeMeta);
        lua_setmetatable(L, -2);
        lua_createtable(L, 1, 0);
        lua_pushvalue(L, schema);
        lua_rawseti(L, -2, 1);
        lua_setfenv(L, -2);
        lua_pushvalue(L, -1);
        lua_rawseti(L, -3, slot);
    }
    lua_remove(L, -2);
}

// A byte argument: a string, or a light userdata pointer followed by its size. Returns the
// number of arguments it took.
int CheckBuffer(lua_State* L, int index, const uint8_t*& data, size_t& size) {
    if (lua_islightuserdata(L, index)) {
        data = static_cast<const uint8_t*>(lua_touserdata(L, index));
        lua_Number n = luaL_checknumber(L, index + 1);
        luaL_argcheck(L, n >= 0 && (data || n == 0), index + 1, "bad buffer size");
        size = static_cast<size_t>(n);
        return 2;
    }
    data = reinterpret_cast<const uint8_t*>(luaL_checklstring(L, index, &size));
    return 1;
}

int Gc(lua_State* L) {
    auto* holder = static_cast<Holder*>(luaL_checkudata(L, 1, kMeta));
    if (!holder->shared) delete holder->schema;
    holder->schema = nullptr;
    return 0;
}

int NewProto(lua_State* L) {
    size_t size = 0;
    const char* bytes = luaL_checklstring(L, 1, &size);
    std::string error;
    auto schema = SprotoSchema::Parse(reinterpret_cast<const uint8_t*>(bytes), size, error);
    if (!schema) return luaL_error(L, "invalid sproto schema: %s", error.c_str());
    auto* holder = static_cast<Holder*>(lua_newuserdata(L, sizeof(Holder)));
    *holder = Holder{};
    luaL_getmetatable(L, kMeta);
    lua_setmetatable(L, -2);
    lua_newtable(L);
    lua_setfenv(L, -2);
    holder->schema = schema.release();
    return 1;
}

// The state's collector frees a schema once nothing refers to it; freeing earlier would leave
// its cached types dangling.
int DeleteProto(lua_State* L) {
    CheckSchema(L, 1);
    return 0;
}

int SaveProto(lua_State* L) {
    auto* holder = static_cast<Holder*>(luaL_checkudata(L, 1, kMeta));
    lua_Integer index = luaL_optinteger(L, 2, 0);
    luaL_argcheck(L, index >= 0 && index < kSlots, 2, "slot out of range");
    if (!holder->schema) return luaL_argerror(L, 1, "sproto was deleted");
    SharedSlots& s = Shared();
    std::lock_guard lock(s.mutex);
    if (!holder->shared) s.owned.emplace_back(holder->schema);
    holder->shared = true;
    s.slots[index] = holder->schema;
    return 0;
}

int LoadProto(lua_State* L) {
    lua_Integer index = luaL_optinteger(L, 1, 0);
    luaL_argcheck(L, index >= 0 && index < kSlots, 1, "slot out of range");
    SharedSlots& s = Shared();
    SprotoSchema* schema = nullptr;
    {
        std::lock_guard lock(s.mutex);
        schema = s.slots[index];
    }
    if (!schema) return luaL_error(L, "no sproto saved in slot %d", static_cast<int>(index));
    lua_pushlightuserdata(L, schema);
    return 1;
}

int QueryType(lua_State* L) {
    const SprotoSchema* schema = CheckSchema(L, 1);
    const Type* type = schema->FindType(luaL_checkstring(L, 2));
    if (!type) return 0;
    PushType(L, 1, *schema, type);
    return 1;
}

int QueryProtocol(lua_State* L) {
    const SprotoSchema* schema = CheckSchema(L, 1);
    const Protocol* p = nullptr;
    if (lua_type(L, 2) == LUA_TNUMBER) {
        p = schema->FindProtocol(static_cast<int>(lua_tointeger(L, 2)));
        if (!p) return 0;
        lua_pushstring(L, p->name.c_str());
    } else {
        p = schema->FindProtocol(std::string(luaL_checkstring(L, 2)));
        if (!p) return 0;
        lua_pushinteger(L, p->tag);
    }
    PushType(L, 1, *schema, schema->TypeAt(p->request));
    if (p->response < 0 && p->confirm)
        lua_pushlightuserdata(L, nullptr);
    else
        PushType(L, 1, *schema, schema->TypeAt(p->response));
    return 3;
}

int Encode(lua_State* L) {
    if (IsNullType(L, 1)) {
        luaL_checktype(L, 2, LUA_TTABLE);
        lua_pushliteral(L, "");
        return 1;
    }
    const Type* type = CheckType(L, 1);
    luaL_checktype(L, 2, LUA_TTABLE);
    std::string out = SprotoCodec::Encode(L, *type, 2);
    lua_pushlstring(L, out.data(), out.size());
    return 1;
}

int Decode(lua_State* L) {
    if (IsNullType(L, 1)) return 0;
    const Type* type = CheckType(L, 1);
    const uint8_t* data = nullptr;
    size_t size = 0;
    int used = CheckBuffer(L, 2, data, size);
    int target = 2 + used;
    if (lua_istable(L, target)) {
        lua_settop(L, target);
    } else {
        lua_settop(L, target - 1);
        lua_newtable(L);
    }
    size_t consumed = SprotoCodec::Decode(L, *type, data, size);
    lua_pushnumber(L, static_cast<lua_Number>(consumed));
    return 2;
}

int Pack(lua_State* L) {
    const uint8_t* data = nullptr;
    size_t size = 0;
    CheckBuffer(L, 1, data, size);
    std::string out = SprotoCodec::Pack(data, size);
    lua_pushlstring(L, out.data(), out.size());
    return 1;
}

int Unpack(lua_State* L) {
    const uint8_t* data = nullptr;
    size_t size = 0;
    CheckBuffer(L, 1, data, size);
    std::string out;
    if (!SprotoCodec::Unpack(data, size, out)) return luaL_error(L, "Invalid unpack stream");
    lua_pushlstring(L, out.data(), out.size());
    return 1;
}

int Default(lua_State* L) {
    if (IsNullType(L, 1)) return 0;
    SprotoCodec::PushDefault(L, *CheckType(L, 1));
    return 1;
}

const char* KindName(const engine::lua::sproto::Field& f) {
    using engine::lua::sproto::Kind;
    switch (f.kind) {
        case Kind::Integer:
            return "integer";
        case Kind::Boolean:
            return "boolean";
        case Kind::String:
            return f.binary ? "binary" : "string";
        case Kind::Double:
            return "double";
        case Kind::Struct:
            return "struct";
    }
    return "?";
}

// The listing scripts and tools read: each type with its fields ("name (tag) *type", with
// the decimal places or the key tag in brackets), then each protocol with its types.
int DumpProto(lua_State* L) {
    using engine::lua::sproto::Kind;
    const SprotoSchema* schema = CheckSchema(L, 1);
    std::printf("=== %d types ===\n", static_cast<int>(schema->Types().size()));
    for (const Type& t : schema->Types()) {
        std::printf("%s\n", t.name.c_str());
        for (const auto& f : t.fields) {
            const char* sub =
                f.kind == Kind::Struct ? schema->TypeAt(f.type)->name.c_str() : KindName(f);
            const char* star = f.array ? "*" : "";
            if (f.kind == Kind::Integer && f.decimals > 0)
                std::printf("\t%s (%d) %s%s(%d)\n", f.name.c_str(), f.tag, star, sub, f.decimals);
            else if (f.kind == Kind::Struct && f.key >= 0)
                std::printf("\t%s (%d) %s%s(%d)\n", f.name.c_str(), f.tag, star, sub, f.key);
            else
                std::printf("\t%s (%d) %s%s\n", f.name.c_str(), f.tag, star, sub);
        }
    }
    std::printf("=== %d protocol ===\n", static_cast<int>(schema->Protocols().size()));
    for (const Protocol& p : schema->Protocols()) {
        const Type* req = schema->TypeAt(p.request);
        const Type* resp = schema->TypeAt(p.response);
        std::printf("\t%s (%d) request:%s", p.name.c_str(), p.tag, req ? req->name.c_str() : "(null)");
        if (resp)
            std::printf(" response:%s", resp->name.c_str());
        else if (p.confirm)
            std::printf(" response nil");
        std::printf("\n");
    }
    std::fflush(stdout);
    return 0;
}

const luaL_Reg kFunctions[] = {
    {"newproto", NewProto},      {"deleteproto", DeleteProto},
    {"dumpproto", DumpProto},    {"querytype", QueryType},
    {"protocol", QueryProtocol}, {"encode", Encode},
    {"decode", Decode},          {"pack", Pack},
    {"unpack", Unpack},          {"default", Default},
    {"saveproto", SaveProto},    {"loadproto", LoadProto},
    {nullptr, nullptr},
};

}  // namespace

extern "C" int luaopen_sproto_core(lua_State* L) {
    if (luaL_newmetatable(L, kMeta)) {
        lua_pushcfunction(L, Gc);
        lua_setfield(L, -2, "__gc");
    }
    lua_pop(L, 1);
    luaL_newmetatable(L, kTypeMeta);
    lua_pop(L, 1);
    lua_getfield(L, LUA_REGISTRYINDEX, kSharedHandles);
    if (!lua_istable(L, -1)) {
        lua_newtable(L);
        lua_setfield(L, LUA_REGISTRYINDEX, kSharedHandles);
    }
    lua_pop(L, 1);
    lua_newtable(L);
    luaL_register(L, nullptr, kFunctions);
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaded");
    lua_pushvalue(L, -3);
    lua_setfield(L, -2, "sproto.core");
    lua_pop(L, 2);
    return 1;
}
