// The protocol-buffer module: schemas from binary descriptor sets, tables to and from the
// wire format, and questions about the loaded types.
#include <lua.hpp>

#include <new>
#include <string>

#include "engine/lua/modules/Modules.h"
#include "engine/lua/modules/PbCodec.h"
#include "engine/lua/modules/PbLowLevel.h"

namespace {

using namespace engine::lua::pb;

char kStateKey;
constexpr const char* kStateMeta = "engine.pb.state";

int StateGc(lua_State* L) {
    auto* s = static_cast<PbState*>(luaL_checkudata(L, 1, kStateMeta));
    s->~PbState();
    return 0;
}

void ResetDefaults(lua_State* L, PbState& s) {
    lua_newtable(L);
    if (s.defaultsCache == -2)
        s.defaultsCache = luaL_ref(L, LUA_REGISTRYINDEX);
    else
        lua_rawseti(L, LUA_REGISTRYINDEX, s.defaultsCache);
}

PbState& State(lua_State* L) {
    lua_pushlightuserdata(L, &kStateKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* s = static_cast<PbState*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    if (s) return *s;
    s = new (lua_newuserdata(L, sizeof(PbState))) PbState();
    if (luaL_newmetatable(L, kStateMeta)) {
        lua_pushcfunction(L, StateGc);
        lua_setfield(L, -2, "__gc");
    }
    lua_setmetatable(L, -2);
    lua_pushlightuserdata(L, &kStateKey);
    lua_insert(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    ResetDefaults(L, *s);
    return *s;
}

const PbType& CheckType(lua_State* L, int index) {
    const char* name = luaL_checkstring(L, index);
    const PbType* t = State(L).schema.Find(name);
    if (!t) luaL_argerror(L, index, lua_pushfstring(L, "type '%s' does not exist", name));
    return *t;
}

int Load(lua_State* L) {
    size_t size = 0;
    const char* data = luaL_checklstring(L, 1, &size);
    PbState& s = State(L);
    std::string error;
    size_t offset = 0;
    bool ok = s.schema.Load(reinterpret_cast<const uint8_t*>(data), size, error, offset);
    if (ok) ResetDefaults(L, s);
    lua_pushboolean(L, ok);
    lua_pushnumber(L, static_cast<lua_Number>(offset + 1));
    if (ok) return 2;
    lua_pushstring(L, error.c_str());
    return 3;
}

int Encode(lua_State* L) {
    const PbType& type = CheckType(L, 1);
    luaL_checktype(L, 2, LUA_TTABLE);
    if (type.isEnum) return luaL_argerror(L, 1, "an enum cannot be encoded");
    std::string out;
    PbCodec(L, State(L)).Encode(type, 2, out);
    lua_pushlstring(L, out.data(), out.size());
    return 1;
}

int Decode(lua_State* L) {
    const PbType& type = CheckType(L, 1);
    if (type.isEnum) return luaL_argerror(L, 1, "an enum cannot be decoded");
    size_t size = 0;
    const char* data = lua_isnoneornil(L, 2) ? "" : luaL_checklstring(L, 2, &size);
    PbCodec codec(L, State(L));
    if (lua_istable(L, 3)) {
        lua_settop(L, 3);
    } else {
        lua_settop(L, 2);
        codec.NewTable(type);
    }
    codec.Decode(type, reinterpret_cast<const uint8_t*>(data), size);
    return 1;
}

int Clear(lua_State* L) {
    PbState& s = State(L);
    if (lua_isnoneornil(L, 1))
        s.schema.Clear();
    else
        s.schema.Remove(luaL_checkstring(L, 1));
    ResetDefaults(L, s);
    return 0;
}

int PushTypeInfo(lua_State* L, const PbType& t) {
    lua_pushstring(L, t.name.c_str());
    lua_pushstring(L, t.basename.c_str());
    lua_pushstring(L, t.isEnum ? "enum" : t.isMap ? "map" : "message");
    return 3;
}

int Type(lua_State* L) {
    const PbType* t = State(L).schema.Find(luaL_checkstring(L, 1));
    if (!t) return 0;
    return PushTypeInfo(L, *t);
}

int TypesNext(lua_State* L) {
    const PbSchema& schema = State(L).schema;
    auto i = static_cast<size_t>(lua_tonumber(L, lua_upvalueindex(1)));
    while (i < schema.Names().size()) {
        const PbType* t = schema.Find(schema.Names()[i++]);
        lua_pushnumber(L, static_cast<lua_Number>(i));
        lua_replace(L, lua_upvalueindex(1));
        if (t) return PushTypeInfo(L, *t);
    }
    return 0;
}

int Types(lua_State* L) {
    lua_pushnumber(L, 0);
    lua_pushcclosure(L, TypesNext, 1);
    return 1;
}

const char* Label(const PbField& f) {
    if (f.Repeated()) return f.packed ? "packed" : "repeated";
    return f.label == 2 ? "required" : "optional";
}

int PushFieldInfo(lua_State* L, const PbType& owner, const PbField& f) {
    lua_pushstring(L, f.name.c_str());
    lua_pushnumber(L, f.number);
    lua_pushstring(L, f.typeName.empty() ? TypeName(f.type) : f.typeName.c_str());
    if (f.hasDefault)
        lua_pushstring(L, f.defaultValue.c_str());
    else
        lua_pushnil(L);
    lua_pushstring(L, Label(f));
    if (f.oneof < 0 || f.proto3Optional || f.oneof >= static_cast<int>(owner.oneofs.size()))
        return 5;
    lua_pushstring(L, owner.oneofs[f.oneof].c_str());
    lua_pushnumber(L, f.oneof + 1);
    return 7;
}

const PbField* FindField(lua_State* L, const PbType& t, int index) {
    if (lua_type(L, index) == LUA_TNUMBER)
        return t.FieldByNumber(static_cast<int32_t>(lua_tointeger(L, index)));
    return t.FieldByName(luaL_checkstring(L, index));
}

int Field(lua_State* L) {
    const PbType& t = CheckType(L, 1);
    const PbField* f = FindField(L, t, 2);
    if (!f) return 0;
    return PushFieldInfo(L, t, *f);
}

int FieldsNext(lua_State* L) {
    const PbType* t = State(L).schema.Find(lua_tostring(L, lua_upvalueindex(1)));
    auto i = static_cast<size_t>(lua_tonumber(L, lua_upvalueindex(2)));
    if (!t || i >= t->fields.size()) return 0;
    lua_pushnumber(L, static_cast<lua_Number>(i + 1));
    lua_replace(L, lua_upvalueindex(2));
    return PushFieldInfo(L, *t, t->fields[i]);
}

int Fields(lua_State* L) {
    const PbType& t = CheckType(L, 1);
    lua_pushstring(L, t.name.c_str());
    lua_pushnumber(L, 0);
    lua_pushcclosure(L, FieldsNext, 2);
    return 1;
}

int Enum(lua_State* L) {
    const PbType& t = CheckType(L, 1);
    if (lua_type(L, 2) == LUA_TNUMBER) {
        const PbEnumValue* v = t.ValueByNumber(static_cast<int32_t>(lua_tointeger(L, 2)));
        if (!v) return 0;
        lua_pushstring(L, v->name.c_str());
        return 1;
    }
    const PbEnumValue* v = t.ValueByName(luaL_checkstring(L, 2));
    if (!v) return 0;
    lua_pushnumber(L, v->number);
    return 1;
}

int Defaults(lua_State* L) {
    const PbType& t = CheckType(L, 1);
    PbCodec codec(L, State(L));
    if (lua_gettop(L) >= 2) {
        if (!lua_isnil(L, 2)) luaL_checktype(L, 2, LUA_TTABLE);
        codec.SetDefaults(t, 2);
    }
    codec.PushDefaults(t);
    return 1;
}

int Option(lua_State* L) {
    static const char* const names[] = {"enum_as_name",
                                        "enum_as_value",
                                        "int64_as_number",
                                        "int64_as_string",
                                        "int64_as_hexstring",
                                        "auto_default_values",
                                        "no_default_values",
                                        "use_default_values",
                                        "use_default_metatable",
                                        "encode_default_values",
                                        "no_encode_default_values",
                                        "decode_default_array",
                                        "no_decode_default_array",
                                        nullptr};
    PbState& s = State(L);
    PbOptions& o = s.options;
    switch (luaL_checkoption(L, 1, nullptr, names)) {
        case 0:
            o.enumAsValue = false;
            break;
        case 1:
            o.enumAsValue = true;
            break;
        case 2:
            o.int64 = Int64Mode::Number;
            break;
        case 3:
            o.int64 = Int64Mode::String;
            break;
        case 4:
            o.int64 = Int64Mode::HexString;
            break;
        case 5:
            o.defaults = DefaultsMode::Auto;
            break;
        case 6:
            o.defaults = DefaultsMode::None;
            break;
        case 7:
            o.defaults = DefaultsMode::Use;
            break;
        case 8:
            o.defaults = DefaultsMode::Metatable;
            break;
        case 9:
            o.encodeDefaults = true;
            break;
        case 10:
            o.encodeDefaults = false;
            break;
        case 11:
            o.decodeDefaultArray = true;
            break;
        case 12:
            o.decodeDefaultArray = false;
            break;
    }
    // Cached defaults hold enum names or numbers as the options said when they were built.
    ResetDefaults(L, s);
    return 0;
}

// The pack format letter of each field type, as the low-level modules spell them.
int TypeFmt(lua_State* L) {
    const PbType* t = State(L).schema.Find(luaL_checkstring(L, 1));
    if (t) {
        lua_pushstring(L, t->isEnum ? "e" : "s");
        return 1;
    }
    const char* name = lua_tostring(L, 1);
    for (int i = TDouble; i <= TSint64; ++i) {
        if (std::string(name) != TypeName(i)) continue;
        static const char* const exact[] = {"",  "F", "f", "I", "U", "i", "X", "x", "b", "s",
                                            "s", "s", "s", "u", "e", "y", "Y", "j", "J"};
        lua_pushstring(L, exact[i]);
        return 1;
    }
    return 0;
}

const luaL_Reg kFunctions[] = {
    {"load", Load},     {"encode", Encode},     {"decode", Decode},     {"clear", Clear},
    {"type", Type},     {"types", Types},       {"field", Field},       {"fields", Fields},
    {"enum", Enum},     {"defaults", Defaults}, {"option", Option},     {"typefmt", TypeFmt},
    {"tohex", ToHex},   {"fromhex", FromHex},   {"pack", PackToString}, {"unpack", UnpackString},
    {nullptr, nullptr},
};

void SetLoaded(lua_State* L, const char* name) {
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaded");
    lua_pushvalue(L, -3);
    lua_setfield(L, -2, name);
    lua_pop(L, 2);
}

void Preload(lua_State* L, const char* name, lua_CFunction open) {
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "preload");
    lua_pushcfunction(L, open);
    lua_setfield(L, -2, name);
    lua_pop(L, 2);
}

}  // namespace

extern "C" int luaopen_pb(lua_State* L) {
    State(L);
    lua_newtable(L);
    luaL_register(L, nullptr, kFunctions);
    SetLoaded(L, "pb");
    Preload(L, "pb.buffer", luaopen_pb_buffer);
    Preload(L, "pb.slice", luaopen_pb_slice);
    Preload(L, "pb.conv", luaopen_pb_conv);
    return 1;
}
