// The protocol-buffer module: schemas from binary descriptor sets, tables to and from the
// wire format, and questions about the loaded types.
#include <lua.hpp>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/lua/modules/Modules.h"
#include "engine/lua/modules/PbCodec.h"
#include "engine/lua/modules/PbLowLevel.h"

namespace engine::lua::pb {

namespace {

// Only the address of this variable matters. As a light userdata it is a registry key that no
// string key or luaL_ref number can collide with, and the current state's userdata is stored under
// it.
char kStateKey;
// Registry name of the metatable that marks a userdata as a state. luaL_checkudata compares
// against it before a script value is cast to PbState.
constexpr const char* kStateMeta = "pb.State";

// Gives registry slots back to Lua. The schema only collects reference numbers, so whoever takes
// them from AllRefs or TakeDeadRefs has to pass them here, or the referenced values stay alive in
// the registry.
void ReleaseRefs(lua_State* L, const std::vector<int>& refs) {
    for (int ref : refs) luaL_unref(L, LUA_REGISTRYINDEX, ref);
}

// Runs when Lua collects a state that is neither current nor held by a script or a running
// operation. The references are released first, while the schema that lists them still exists.
int StateGc(lua_State* L) {
    auto* s = static_cast<PbState*>(luaL_checkudata(L, 1, kStateMeta));
    ReleaseRefs(L, s->schema.AllRefs());
    luaL_unref(L, LUA_REGISTRYINDEX, s->defaultsCache);
    luaL_unref(L, LUA_REGISTRYINDEX, s->hooks);
    luaL_unref(L, LUA_REGISTRYINDEX, s->encodeHooks);
    // Lua owns and frees the memory block itself, so only the destructor is called, matching the
    // placement new in PushNewState.
    s->~PbState();
    return 0;
}

// Swaps an empty table in under the same reference number, so s.defaultsCache stays valid and the
// old cache becomes garbage unless something else still holds it.
void ResetDefaults(lua_State* L, PbState& s) {
    lua_newtable(L);
    lua_rawseti(L, LUA_REGISTRYINDEX, s.defaultsCache);
}

int NewRef(lua_State* L) {
    lua_newtable(L);
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

// Declared ahead because PushNewState installs it as a method, while its body relies on SetCurrent
// further down.
int SetDefault(lua_State* L);

// Pushes a new, empty state.
PbState& PushNewState(lua_State* L) {
    auto* s = new (lua_newuserdata(L, sizeof(PbState))) PbState();
    // True only the first time in a Lua state, so the metatable is filled once. Later calls just
    // push the existing one.
    if (luaL_newmetatable(L, kStateMeta)) {
        lua_pushcfunction(L, StateGc);
        lua_setfield(L, -2, "__gc");
        lua_createtable(L, 0, 1);
        lua_pushcfunction(L, SetDefault);
        lua_setfield(L, -2, "setdefault");
        // The one-entry method table becomes __index, which is what makes state:setdefault()
        // resolve on the userdata.
        lua_setfield(L, -2, "__index");
    }
    // The metatable is attached only after the object is constructed, so StateGc cannot run on raw
    // memory. From here on the userdata stays on top of the stack, because NewRef pops the table
    // it creates.
    lua_setmetatable(L, -2);
    s->defaultsCache = NewRef(L);
    s->hooks = NewRef(L);
    s->encodeHooks = NewRef(L);
    return *s;
}

// The index must be absolute: the key is pushed before the value is copied, so a relative index
// would point one slot off. A nil value removes the registry entry, and PushState then builds a
// new state on its next call.
void SetCurrent(lua_State* L, int index) {
    lua_pushlightuserdata(L, &kStateKey);
    lua_pushvalue(L, index);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// Pushes the current state, making one when there is none. Operations that may run script
// code (hooks) keep it on their stack, so that a hook swapping states cannot free it.
PbState& PushState(lua_State* L) {
    lua_pushlightuserdata(L, &kStateKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    // An absent entry reads as nil, for which lua_touserdata returns null, so a missing state
    // falls through to creation.
    if (auto* s = static_cast<PbState*>(lua_touserdata(L, -1))) return *s;
    lua_pop(L, 1);
    PbState& s = PushNewState(L);
    SetCurrent(L, lua_gettop(L));
    return s;
}

// Leaves the stack as it was. The reference stays good because the registry still holds the state,
// but only while that state remains current. Code that may run hooks uses PushState instead.
PbState& State(lua_State* L) {
    PbState& s = PushState(L);
    lua_pop(L, 1);
    return s;
}

// state:setdefault() makes the state the current one; returns the one it replaced.
int SetDefault(lua_State* L) {
    luaL_checkudata(L, 1, kStateMeta);
    lua_pushlightuserdata(L, &kStateKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    // The replaced state was pushed before the registry entry is overwritten, and SetCurrent
    // leaves the stack balanced, so the old state is still on top as the result and cannot be
    // collected in between.
    SetCurrent(L, 1);
    return 1;
}

// pb.state() gives the current state; pb.state(s) makes `s` current and pb.state(nil) drops
// the current one (the next operation starts a fresh one); both give the one replaced.
int StateFn(lua_State* L) {
    lua_pushlightuserdata(L, &kStateKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    // The old state has just been pushed, so a height of 1 means there were no arguments. An
    // explicit nil gives a height of 2 and goes on to clear the entry.
    if (lua_gettop(L) == 1) return 1;
    if (!lua_isnil(L, 1)) luaL_checkudata(L, 1, kStateMeta);
    SetCurrent(L, 1);
    return 1;
}

// Remembers the last lookup, so repeated calls with one type name skip the schema search. The
// answer counts only while the schema's generation is unchanged, so the cached pointer relies on
// Generation() moving whenever types are replaced or freed. A failed lookup is remembered as null
// in the same way.
const PbType* FindType(PbState& s, const char* name, size_t len) {
    if (s.lastAt == s.schema.Generation() && s.lastName.size() == len &&
        std::memcmp(s.lastName.data(), name, len) == 0)
        return s.lastType;
    s.lastName.assign(name, len);
    s.lastType = s.schema.Find(s.lastName);
    s.lastAt = s.schema.Generation();
    return s.lastType;
}

// Raises a Lua error for an unknown name and does not return then, so callers can use the
// reference without a check. The plain flag selects the shorter message, which the defaults and
// hook functions use.
const PbType& CheckType(lua_State* L, PbState& s, int index, bool plain = false) {
    size_t len = 0;
    const char* name = luaL_checklstring(L, index, &len);
    const PbType* t = FindType(s, name, len);
    if (!t) {
        if (plain) luaL_argerror(L, index, "type not found");
        luaL_argerror(L, index, lua_pushfstring(L, "type '%s' does not exists", name));
    }
    return *t;
}

const PbType& CheckType(lua_State* L, int index, bool plain = false) {
    return CheckType(L, State(L), index, plain);
}

// The pointer refers to storage owned by the Lua value at the index, so it lasts no longer than
// that value and its contents stay unchanged. StableBytes deals with the cases where a hook could
// interfere.
const uint8_t* CheckBytes(lua_State* L, int index, size_t& size) {
    const char* data = nullptr;
    if (!ToBytes(L, index, data, size))
        luaL_argerror(L, index,
                      lua_pushfstring(L, "string/buffer/slice expected, got %s",
                                      luaL_typename(L, index)));
    return reinterpret_cast<const uint8_t*>(data);
}

// Loading and clearing replace or free types that an encode or decode may be walking.
PbState& Changeable(lua_State* L) {
    PbState& s = State(L);
    if (s.running > 0) luaL_error(L, "types cannot change while a hook runs");
    return s;
}

int LoadBytes(lua_State* L, const char* data, size_t size) {
    PbState& s = Changeable(L);
    std::string error;
    size_t offset = 0;
    bool ok = s.schema.Load(reinterpret_cast<const uint8_t*>(data), size, error, offset);
    // Done whether or not the load succeeded, since even a failed one may have dropped types that
    // held references.
    ReleaseRefs(L, s.schema.TakeDeadRefs());
    // Cached defaults were built from the earlier types, so a successful load makes them stale.
    if (ok) ResetDefaults(L, s);
    lua_pushboolean(L, ok);
    // The second result is the offset counted from one, as Lua positions are: offset 0 is reported
    // as 1.
    lua_pushnumber(L, static_cast<lua_Number>(offset + 1));
    return 2;
}

int Load(lua_State* L) {
    size_t size = 0;
    const char* data = reinterpret_cast<const char*>(CheckBytes(L, 1, size));
    return LoadBytes(L, data, size);
}

int LoadFile(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    FILE* f = std::fopen(name, "rb");
    if (!f) {
        lua_pushnil(L);
        lua_pushfstring(L, "cannot open %s", name);
        return 2;
    }
    std::string bytes;
    char chunk[8192];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, n);
    // fread returns 0 both at the end of the file and on an error, so the error flag is read
    // before fclose makes the stream unusable.
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        lua_pushnil(L);
        lua_pushfstring(L, "cannot read %s", name);
        return 2;
    }
    return LoadBytes(L, bytes.data(), bytes.size());
}

// encode(type, table [, buffer]): the bytes, or the buffer they were appended to.
int Encode(lua_State* L) {
    // Pads or cuts the arguments to exactly three, so the state pushed next always sits at index 4
    // and a missing buffer reads as nil.
    lua_settop(L, 3);
    PbState& s = PushState(L);
    const PbType& type = CheckType(L, s, 1);
    if (type.isEnum) return luaL_argerror(L, 1, "an enum cannot be encoded");
    std::string* into = TestBuffer(L, 3);
    std::string out;
    // Encoding goes to a local string and reaches the buffer only once it has finished, so an
    // error raised half way leaves no partial message there.
    PbCodec(L, s).EncodeTop(type, 2, out);
    if (into) {
        into->append(out);
        // Dropping everything above index 3 leaves the buffer on top as the result.
        lua_settop(L, 3);
        return 1;
    }
    lua_pushlstring(L, out.data(), out.size());
    return 1;
}

// Decodes into the table at `target` (or a new one); the state is anchored just above it.
int DecodeInto(lua_State* L, PbState& s, const PbType& type, const uint8_t* data, size_t size,
               int target) {
    PbCodec codec(L, s);
    // With a table as target, fields are decoded into the caller's own table and that same table
    // is returned. Anything else, such as nil or a number, is ignored in favour of a new table.
    if (lua_istable(L, target))
        lua_pushvalue(L, target);
    else
        codec.NewTable(type);
    codec.DecodeTop(type, data, size);
    return 1;
}

// The bytes of a string stay put while it is on the stack; those of a buffer or a slice are
// copied first, since a hook may change them while they are read.
const uint8_t* StableBytes(lua_State* L, int index, size_t& size, std::string& copy) {
    const uint8_t* data = CheckBytes(L, index, size);
    if (lua_type(L, index) == LUA_TSTRING) return data;
    copy.assign(reinterpret_cast<const char*>(data), size);
    return reinterpret_cast<const uint8_t*>(copy.data());
}

int Decode(lua_State* L) {
    // Three slots are type, data and target table, so the state lands at index 4, right above the
    // target as DecodeInto expects.
    lua_settop(L, 3);
    PbState& s = PushState(L);
    const PbType& type = CheckType(L, s, 1);
    if (type.isEnum) return luaL_argerror(L, 1, "an enum cannot be decoded");
    size_t size = 0;
    std::string copy;
    // Missing or nil data counts as a message of zero bytes: size keeps its initial 0 and the
    // pointer is still not null. The local copy must outlive DecodeInto, as the data may point
    // into it.
    const uint8_t* data =
        lua_isnil(L, 2) ? reinterpret_cast<const uint8_t*>("") : StableBytes(L, 2, size, copy);
    return DecodeInto(L, s, type, data, size, 3);
}

// pack(type, [buffer,] ...): the values of the fields in number order.
int Pack(lua_State* L) {
    const PbType& type = CheckType(L, 1);
    std::string* into = TestBuffer(L, 2);
    // The values start after the type, or after the buffer when one is given: pack(t, 1, 2) reads
    // indexes 2 to 3, while pack(t, buf, 1, 2) reads 3 to 4.
    int first = into ? 3 : 2;
    // Taken before the state is pushed, so that the state is not mistaken for the last value to
    // pack.
    int top = lua_gettop(L);
    PbState& s = PushState(L);
    std::string out;
    PbCodec(L, s).Pack(type, first, top, out);
    lua_settop(L, top);
    if (into) {
        into->append(out);
        lua_settop(L, 2);
        return 1;
    }
    lua_pushlstring(L, out.data(), out.size());
    return 1;
}

int Unpack(lua_State* L) {
    lua_settop(L, 2);
    PbState& s = PushState(L);
    const PbType& type = CheckType(L, s, 1);
    size_t size = 0;
    std::string copy;
    const uint8_t* data = StableBytes(L, 2, size, copy);
    // The codec leaves the values on the stack and returns how many there are, which becomes the
    // number of Lua results.
    return PbCodec(L, s).Unpack(type, data, size);
}

// clear() forgets every type, clear(type) one type, clear(type, field) one field of it.
int Clear(lua_State* L) {
    PbState& s = Changeable(L);
    if (lua_isnoneornil(L, 1))
        s.schema.Clear();
    else if (lua_isnoneornil(L, 2))
        s.schema.Remove(luaL_checkstring(L, 1));
    else
        s.schema.RemoveField(luaL_checkstring(L, 1), luaL_checkstring(L, 2));
    ReleaseRefs(L, s.schema.TakeDeadRefs());
    // Default tables may describe a type or field that is now gone, so the whole cache is dropped,
    // even when a single field was removed.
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
    // Searches directly instead of through CheckType, so that an unknown name gives no results
    // rather than an error. Scripts can use this to ask whether a type is loaded.
    const PbType* t = State(L).schema.Find(luaL_checkstring(L, 1));
    if (!t) return 0;
    return PushTypeInfo(L, *t);
}

// types() is a stateless iterator: each call gives the type after the one named, so a
// loop may also start it by hand. The position of the last answer is kept to skip the
// search while a loop runs.
int TypesNext(lua_State* L) {
    const PbSchema& schema = State(L).schema;
    const auto& names = schema.Names();
    size_t i = 0;
    if (!lua_isnoneornil(L, 2)) {
        std::string last = luaL_checkstring(L, 2);
        auto hint = static_cast<size_t>(lua_tonumber(L, lua_upvalueindex(1)));
        // With names A, B, C, answering B stores 1. The next call passes "B", names[1] matches,
        // and the walk goes on at 2. The comparison guards against a list that changed or a loop
        // started elsewhere.
        if (hint < names.size() && names[hint] == last) {
            i = hint + 1;
        } else {
            // One past the valid range marks "not found". If the name is the last in the list, i
            // equals names.size(), which is not an error: the loop below simply finds nothing
            // more.
            i = names.size() + 1;
            for (size_t k = 0; k < names.size(); ++k)
                if (names[k] == last) i = k + 1;
            if (i > names.size()) return 0;
        }
    }
    for (; i < names.size(); ++i) {
        const PbType* t = schema.Find(names[i]);
        // A listed name may no longer lead to a type, so such entries are passed over.
        if (!t) continue;
        lua_pushnumber(L, static_cast<lua_Number>(i));
        lua_replace(L, lua_upvalueindex(1));
        return PushTypeInfo(L, *t);
    }
    return 0;
}

int Types(lua_State* L) {
    lua_pushnumber(L, 0);
    // The upvalue is the position hint of this one iterator. A generic for passes nil as the first
    // control value, which starts TypesNext at the beginning. After that it passes the type name,
    // the first of the three results.
    lua_pushcclosure(L, TypesNext, 1);
    return 1;
}

const char* Label(const PbField& f) {
    // Packed is reported only for repeated fields, whatever the flag says elsewhere.
    if (f.Repeated()) return f.packed ? "packed" : "repeated";
    return f.label == 2 ? "required" : "optional";
}

int PushFieldInfo(lua_State* L, const PbType& owner, const PbField& f) {
    lua_pushstring(L, f.name.c_str());
    lua_pushnumber(L, f.number);
    // A field of a message or enum type carries that type's name; built-in types have an empty one
    // and are named from their type number.
    lua_pushstring(L, f.typeName.empty() ? TypeName(f.type) : f.typeName.c_str());
    if (f.hasDefault)
        lua_pushstring(L, f.defaultValue.c_str());
    else
        lua_pushnil(L);
    lua_pushstring(L, Label(f));
    // A proto3 optional field sits in a oneof that exists only to track presence, so it is
    // reported as an ordinary field. The range check keeps the index below from running past the
    // owner's list.
    if (f.oneof < 0 || f.proto3Optional || f.oneof >= static_cast<int>(owner.oneofs.size()))
        return 5;
    lua_pushstring(L, owner.oneofs[f.oneof].c_str());
    // Oneof indexes count from zero in the descriptor and from one in Lua, so the first oneof is
    // reported as 1.
    lua_pushnumber(L, f.oneof + 1);
    return 7;
}

const PbField* FindField(lua_State* L, const PbType& t, int index) {
    // Tests the actual Lua type, because lua_isnumber would also accept strings such as "5". That
    // string is looked up as a name here, and only the number 5 as a field number.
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

// Iterates the fields of a message, or the names and numbers of an enum's values.
int FieldsNext(lua_State* L) {
    // The closure keeps the type's name, not a pointer, and looks it up on each step. If the body
    // of the loop clears the type, the iteration ends instead of following a freed object.
    const PbType* t = State(L).schema.Find(lua_tostring(L, lua_upvalueindex(1)));
    auto i = static_cast<size_t>(lua_tonumber(L, lua_upvalueindex(2)));
    if (!t) return 0;
    // Read afresh on each step, so a type that shrank during the loop ends it early.
    size_t count = t->isEnum ? t->values.size() : t->fields.size();
    if (i >= count) return 0;
    lua_pushnumber(L, static_cast<lua_Number>(i + 1));
    lua_replace(L, lua_upvalueindex(2));
    if (t->isEnum) {
        lua_pushstring(L, t->values[i].name.c_str());
        lua_pushnumber(L, t->values[i].number);
        return 2;
    }
    return PushFieldInfo(L, *t, t->fields[i]);
}

int Fields(lua_State* L) {
    const PbType& t = CheckType(L, 1);
    // Uses the name stored in the type rather than the argument, so FieldsNext searches for the
    // schema's own spelling.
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
    const PbType& t = CheckType(L, 1, true);
    PbCodec codec(L, State(L));
    // New defaults are set before the push, so that one call can both change and return them.
    if (lua_gettop(L) >= 2) codec.SetDefaults(t, 2);
    codec.PushDefaults(t);
    return 1;
}

// Gets, sets (a function) or removes (nil) the hook of a type; gives the one it replaced.
int SetHook(lua_State* L, bool encoding) {
    const PbType& t = CheckType(L, 1, true);
    PbState& s = State(L);
    int table = encoding ? s.encodeHooks : s.hooks;
    // The count tracks how many types have a hook in the chosen table, so it must change together
    // with the table entry.
    int& count = encoding ? s.encodeHookCount : s.hookCount;
    lua_rawgeti(L, LUA_REGISTRYINDEX, table);
    lua_getfield(L, -1, t.name.c_str());
    // State() leaves nothing behind, so a call with only the type ends at height 3. An explicit
    // nil as second argument makes it 4 and means removal.
    if (lua_gettop(L) <= 3) return 1;  // type, table, old: a question
    if (!lua_isnil(L, 2)) luaL_checktype(L, 2, LUA_TFUNCTION);
    // Adding a hook gives 0 + 1, replacing one gives -1 + 1 and removing one gives -1 + 0.
    // Removing a hook that was not there changes nothing.
    count += (lua_isnil(L, -1) ? 0 : -1) + (lua_isnil(L, 2) ? 0 : 1);
    lua_pushvalue(L, 2);
    lua_setfield(L, -3, t.name.c_str());
    return 1;
}

int Hook(lua_State* L) {
    return SetHook(L, false);
}

int EncodeHook(lua_State* L) {
    return SetHook(L, true);
}

int Option(lua_State* L) {
    // The position of each name is its case number below, so a new name must go at the end, before
    // the null, or the cases have to be renumbered. An unknown name raises an error in
    // luaL_checkoption.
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
                                        "decode_default_message",
                                        "no_decode_default_message",
                                        "enable_hooks",
                                        "disable_hooks",
                                        "enable_enchooks",
                                        "disable_enchooks",
                                        "encode_order",
                                        "no_encode_order",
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
        case 13:
            o.decodeDefaultMessage = true;
            break;
        case 14:
            o.decodeDefaultMessage = false;
            break;
        case 15:
            o.hooks = true;
            break;
        case 16:
            o.hooks = false;
            break;
        case 17:
            o.encodeHooks = true;
            break;
        case 18:
            o.encodeHooks = false;
            break;
        default:
            // Fields are always written in number order, so the order options change nothing.
            return 0;
    }
    // Cached defaults hold enum names or numbers as the options said when they were built.
    ResetDefaults(L, s);
    return 0;
}

// Between pack format letters and type names: a letter gives its type's name, a type or
// wire type name its letter, a loaded type "message" or the enum letter; anything else '!'.
int TypeFmt(lua_State* L) {
    static const char* const letters = "FfIUiXxbtgSsuvyYjJ";  // by type number, from double
    static const char* const wires[] = {"varint", "64bit", "bytes", "gstart", "gend", "32bit"};
    static const char wireLetters[] = {'v', 'q', 's', '!', '!', 'd'};
    std::string name = luaL_checkstring(L, 1);
    char result[2] = {'!', '\0'};
    // The length test also keeps an empty name out of strchr, which would otherwise match the
    // terminator of the letter list.
    if (name.size() == 1) {
        if (const char* at = std::strchr(letters, name[0])) {
            // The offset in the list is the distance from TDouble: 'f' is at offset 1 and so gives
            // the name of type TDouble + 1.
            lua_pushstring(L, TypeName(static_cast<int>(at - letters) + TDouble));
            return 1;
        }
    }
    for (int i = 0; i < 6; ++i)
        if (name == wires[i]) result[0] = wireLetters[i];
    for (int i = TDouble; i <= TSint64; ++i)
        if (name == TypeName(i)) result[0] = letters[i - TDouble];
    // Built-in names win: loaded types are searched only when neither table gave a letter. This
    // also covers "gstart" and "gend", whose letter is '!'.
    if (result[0] == '!') {
        if (const PbType* t = State(L).schema.Find(name)) {
            lua_pushstring(L, t->isEnum ? "v" : "message");
            return 1;
        }
    }
    lua_pushstring(L, result);
    return 1;
}

const luaL_Reg kFunctions[] = {
    {"load", Load},       {"loadfile", LoadFile},     {"encode", Encode},
    {"decode", Decode},   {"clear", Clear},           {"type", Type},
    {"types", Types},     {"field", Field},           {"fields", Fields},
    {"enum", Enum},       {"defaults", Defaults},     {"hook", Hook},
    {"encode_hook", EncodeHook}, {"option", Option},  {"typefmt", TypeFmt},
    {"state", StateFn},   {"tohex", ToHex},           {"fromhex", FromHex},
    {"result", Result},   {"pack", Pack},             {"unpack", Unpack},
    {nullptr, nullptr},
};

// Expects the module table on top of the stack and leaves it there. It is needed because
// luaL_register with a null name only fills the table and does not register it in package.loaded.
void SetLoaded(lua_State* L, const char* name) {
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaded");
    lua_pushvalue(L, -3);
    lua_setfield(L, -2, name);
    lua_pop(L, 2);
}

// Stores the opener without running it; require calls it when the submodule is first asked for.
void Preload(lua_State* L, const char* name, lua_CFunction open) {
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "preload");
    lua_pushcfunction(L, open);
    lua_setfield(L, -2, name);
    lua_pop(L, 2);
}

// unsafe.decode(type, pointer, size): decodes raw memory the caller vouches for.
int UnsafeDecode(lua_State* L) {
    const void* p = lua_touserdata(L, 2);
    if (!p) luaL_argerror(L, 2, lua_pushfstring(L, "userdata expected, got %s", luaL_typename(L, 2)));
    const PbType& type = CheckType(L, 1);
    auto size = static_cast<size_t>(luaL_checknumber(L, 3));
    // Makes room for an optional target table at index 4, with the state at 5 right above it. The
    // memory is read in place, not copied as Decode does for buffers, so it has to stay valid and
    // unchanged until decoding ends, hooks included.
    lua_settop(L, 4);
    PbState& s = PushState(L);
    return DecodeInto(L, s, type, static_cast<const uint8_t*>(p), size, 4);
}

int UnsafeSlice(lua_State* L) {
    const void* p = lua_touserdata(L, 1);
    if (!p) luaL_argerror(L, 1, lua_pushfstring(L, "userdata expected, got %s", luaL_typename(L, 1)));
    auto size = static_cast<size_t>(luaL_checknumber(L, 2));
    // PushSlice copies the bytes, so the memory need only be valid during this call.
    PushSlice(L, static_cast<const char*>(p), size);
    return 1;
}

// The bytes of a string as a pointer and a size; anything else gives a null pointer.
int UnsafeToUserdata(lua_State* L) {
    size_t size = 0;
    // Tests for a real string, so a number is not converted and gives null and 0. The pointer
    // leads into Lua's own string and is good only while the script keeps that string alive.
    const char* data = lua_type(L, 1) == LUA_TSTRING ? lua_tolstring(L, 1, &size) : nullptr;
    lua_pushlightuserdata(L, const_cast<char*>(data));
    lua_pushnumber(L, static_cast<lua_Number>(size));
    return 2;
}

// One state serves the whole script state here, so either choice is already in effect.
int UnsafeUse(lua_State* L) {
    luaL_checkstring(L, 1);
    lua_pushboolean(L, 1);
    return 1;
}

// The usual Lua failure pair, nil and a message. The file name comes first in the text, as in
// "a.bin: cannot open", although it is the last parameter.
int IoFail(lua_State* L, const char* what, const char* name) {
    lua_pushnil(L);
    lua_pushfstring(L, "%s: %s", name, what);
    return 2;
}

// io.read([file]): every byte of the file, or of the standard input.
int IoRead(lua_State* L) {
    const char* name = luaL_optstring(L, 1, nullptr);
    FILE* f = name ? std::fopen(name, "rb") : stdin;
    if (!f) return IoFail(L, "cannot open", name);
    std::string bytes;
    char chunk[8192];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, n);
    bool failed = std::ferror(f) != 0;
    // Standard input is left open, since the process owns it and may read it again.
    if (name) std::fclose(f);
    if (failed) return IoFail(L, "cannot read", name ? name : "stdin");
    lua_pushlstring(L, bytes.data(), bytes.size());
    return 1;
}

bool WriteAll(lua_State* L, FILE* f, int from) {
    for (int i = from; i <= lua_gettop(L); ++i) {
        size_t len = 0;
        const char* s = nullptr;
        // Values that are not byte containers go through Lua's string conversion, so numbers are
        // written as text and other types raise an argument error.
        if (!ToBytes(L, i, s, len)) s = luaL_checklstring(L, i, &len);
        if (std::fwrite(s, 1, len, f) != len) return false;
    }
    return true;
}

int IoWrite(lua_State* L) {
    if (!WriteAll(L, stdout, 1)) return IoFail(L, "cannot write", "stdout");
    std::fflush(stdout);
    lua_pushboolean(L, 1);
    return 1;
}

int IoDump(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    FILE* f = std::fopen(name, "wb");
    if (!f) return IoFail(L, "cannot open", name);
    bool ok = WriteAll(L, f, 2);
    // fclose comes first in the expression so that the file is closed even after a failed write.
    // Its result counts too, because buffered bytes may reach the disk only then.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) return IoFail(L, "cannot write", name);
    lua_pushboolean(L, 1);
    return 1;
}

const luaL_Reg kUnsafeFunctions[] = {
    {"decode", UnsafeDecode}, {"slice", UnsafeSlice}, {"touserdata", UnsafeToUserdata},
    {"use", UnsafeUse},       {nullptr, nullptr},
};

const luaL_Reg kIoFunctions[] = {
    {"read", IoRead}, {"write", IoWrite}, {"dump", IoDump}, {nullptr, nullptr},
};

}  // namespace

// Gives the other modules the same state this one uses, creating it if needed. The reference is
// not anchored on the stack, so it should not be kept across script code that may switch states.
PbState& CurrentState(lua_State* L) {
    return State(L);
}

}  // namespace engine::lua::pb

using namespace engine::lua::pb;

extern "C" int luaopen_pb(lua_State* L) {
    // Creates the state when the module opens, unless one is already current.
    State(L);
    lua_newtable(L);
    luaL_register(L, nullptr, kFunctions);
    SetLoaded(L, "pb");
    Preload(L, "pb.buffer", luaopen_pb_buffer);
    Preload(L, "pb.slice", luaopen_pb_slice);
    Preload(L, "pb.conv", luaopen_pb_conv);
    Preload(L, "pb.io", luaopen_pb_io);
    Preload(L, "pb.unsafe", luaopen_pb_unsafe);
    return 1;
}

extern "C" int luaopen_pb_io(lua_State* L) {
    lua_newtable(L);
    luaL_register(L, nullptr, kIoFunctions);
    SetLoaded(L, "pb.io");
    return 1;
}

extern "C" int luaopen_pb_unsafe(lua_State* L) {
    lua_newtable(L);
    luaL_register(L, nullptr, kUnsafeFunctions);
    SetLoaded(L, "pb.unsafe");
    return 1;
}
