#include "engine/lua/LuaState.h"

#include <lua.hpp>

#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/lua/BaseScripts.h"
#include "engine/lua/LuaBinder.h"
#include "engine/lua/LuaFunction.h"

namespace engine::lua {

namespace {

char kStateKey;
char kResolverKey;
// The base library's own `type` and `error`, as they were before any script ran: a script
// that wraps or replaces the globals changes nothing about how a name is resolved.
char kTypeKey;
char kErrorKey;

// A call by dotted name resolves inside the runtime, where a table read costs far less than
// through the C interface: each name gets, per argument count and per whether the first result
// is wanted, a small compiled function that
// walks the name afresh at every call (so a function a script replaced or removed is seen at
// once) and calls what it finds, or raises the not-found mark as its error, which the
// message handler passes through untouched. A miss is rare and already costs a log line; a
// found function returns through the cheapest protected call there is, with a fixed number of
// results and nothing to look at afterwards.
//
// The found function is called, not tail-called: a tail call rewrites the frame the host
// called into, and the runtime reads that frame back at once on its return to the host, a
// read that must wait for the rewrite (about a sixth of the whole call's time).
char kNotFound;

// A string literal that reads back as exactly `text`, whatever bytes it holds.
std::string Literal(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) out += "\\" + std::to_string(c);
    return out + "\"";
}

// The parts are constants of the compiled function, the cheapest table read the runtime has.
// Each level remembers the value it last found and checked (c1, c2, ...; the not-found mark
// until then): while a read gives the same value again, its kind is known and goes unchecked.
// With `result` the caller gives back the function's first result, else nothing at all.
std::string CallerSource(const std::vector<std::string>& parts, int arity, bool result) {
    std::string params;
    for (int i = 1; i <= arity; ++i) params += (i > 1 ? ", a" : "a") + std::to_string(i);
    std::string seen;
    for (size_t i = 1; i <= parts.size(); ++i) seen += (i > 1 ? ", c" : "c") + std::to_string(i);
    std::string out = "local G, type, error, NOTFOUND = ...\nlocal " + seen + " = NOTFOUND";
    for (size_t i = 1; i < parts.size(); ++i) out += ", NOTFOUND";
    out += "\nreturn function(" + params + ")\n";
    out += "local v = G[" + Literal(parts[0]) + "]\n";
    for (size_t i = 1; i <= parts.size(); ++i) {
        const std::string c = "c" + std::to_string(i);
        out += "if v ~= " + c + " then\n";
        if (i < parts.size())
            out += "local t = type(v) if t ~= 'table' and t ~= 'userdata' then " + c +
                   " = NOTFOUND error(NOTFOUND) end\n";
        else
            out += "if type(v) ~= 'function' then " + c + " = NOTFOUND error(NOTFOUND) end\n";
        out += c + " = v\nend\n";
        if (i < parts.size()) out += "v = v[" + Literal(parts[i]) + "]\n";
    }
    out += (result ? "return (v(" + params + "))" : "v(" + params + ")") + "\nend\n";
    return out;
}

std::string ChunkName(const std::string& fileName) {
    // "a/b/c" from require reports as a/b/c.lua; "main.lua" as itself.
    bool hasExtension =
        fileName.size() > 4 && fileName.compare(fileName.size() - 4, 4, ".lua") == 0;
    return "@" + fileName + (hasExtension ? "" : ".lua");
}

// The message handler of every protected call: the error text with the traceback below it.
int Traceback(lua_State* L) {
    if (lua_touserdata(L, 1) == &kNotFound) return 1;
    const char* message = lua_tostring(L, 1);
    if (!message) {
        if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING)
            message = lua_tostring(L, -1);
        else
            message = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    }
    luaL_traceback(L, L, message, 1);
    return 1;
}

LuaError ErrorFromStack(lua_State* L);

// Out of line, so that the calls it ends keep no exception handling on their way.
[[gnu::noinline, noreturn]] void ThrowCallError(lua_State* L, int handler) {
    LuaError error = ErrorFromStack(L);
    lua_settop(L, handler - 1);
    throw error;
}

LuaError ErrorFromStack(lua_State* L) {
    size_t n = 0;
    const char* s = lua_tolstring(L, -1, &n);
    std::string full = s ? std::string(s, n) : std::string("(error object is not a string)");
    lua_pop(L, 1);
    const std::string marker = "\nstack traceback:";
    size_t at = full.find(marker);
    if (at == std::string::npos) return LuaError(full, "");
    return LuaError(full.substr(0, at), full.substr(at + 1));
}

// Loads a file of the state's source as a chunk; pushes the chunk, or nothing and gives the
// error text. C++ errors of the source become the text too, never an unwinding exception.
bool LoadFromSource(lua_State* L, const std::string& fileName, std::string& error, bool& notFound) {
    LuaState* state = LuaState::From(L);
    FileSource* source = state ? state->GetFileSource() : nullptr;
    notFound = false;
    std::optional<std::string> bytes;
    try {
        if (source) bytes = source->ReadFile(fileName);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    if (!bytes) {
        notFound = true;
        error = source ? source->FindFileError(fileName) : "\n\tno file source is installed";
        return false;
    }
    std::string chunk = ChunkName(fileName);
    if (luaL_loadbuffer(L, bytes->data(), bytes->size(), chunk.c_str()) != 0) {
        error = lua_tostring(L, -1);
        lua_pop(L, 1);
        return false;
    }
    return true;
}

// package.loaders entry: require "a.b.c" asks the source for "a/b/c".
int SourceSearcher(lua_State* L) {
    std::string name = luaL_checkstring(L, 1);
    for (char& c : name)
        if (c == '.') c = '/';
    std::string error;
    bool notFound = false;
    if (LoadFromSource(L, name, error, notFound)) return 1;
    if (notFound) {
        lua_pushlstring(L, error.data(), error.size());
        return 1;
    }
    lua_pushfstring(L, "error loading module '%s':\n\t", lua_tostring(L, 1));
    lua_pushlstring(L, error.data(), error.size());
    lua_concat(L, 2);
    return lua_error(L);
}

int LoadFile(lua_State* L) {
    std::string name = luaL_checkstring(L, 1);
    std::string error;
    bool notFound = false;
    if (LoadFromSource(L, name, error, notFound)) return 1;
    lua_pushnil(L);
    if (notFound) error = "cannot open " + name + ": No such file or directory" + error;
    lua_pushlstring(L, error.data(), error.size());
    return 2;
}

int DoFileGlobal(lua_State* L) {
    int base = lua_gettop(L);
    if (LoadFile(L) == 2) return lua_error(L);
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - base;
}

int Print(lua_State* L) {
    std::string line;
    int n = lua_gettop(L);
    lua_getglobal(L, "tostring");
    for (int i = 1; i <= n; ++i) {
        lua_pushvalue(L, -1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        size_t len = 0;
        const char* s = lua_tolstring(L, -1, &len);
        if (i > 1) line += '\t';
        if (s) line.append(s, len);
        lua_pop(L, 1);
    }
    Log::Info(line);
    return 0;
}

// Registry references are read by integer key, which is a plain array read only for keys in
// the table's array part; the registry starts with none, so without this every reference a
// host call reads (its message handler, its function) goes through the hash part, at a cost
// that depends on which other keys share its chain. Taking and giving back the first keys
// makes the table grow an array part for them, and later references reuse those keys first.
void ReserveReferences(lua_State* L) {
    constexpr int kReserved = 1024;
    std::vector<int> refs(kReserved);
    for (int& ref : refs) {
        lua_pushboolean(L, 1);
        ref = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    // Given back last to first, so that the smallest keys are handed out first.
    for (auto ref = refs.rbegin(); ref != refs.rend(); ++ref) luaL_unref(L, LUA_REGISTRYINDEX, *ref);
}

// Walks a dotted path from the globals; run protected, since an __index on the way may raise.
int Resolve(lua_State* L) {
    size_t n = 0;
    const char* path = lua_tolstring(L, 1, &n);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    size_t start = 0;
    while (true) {
        size_t end = start;
        while (end < n && path[end] != '.') ++end;
        int t = lua_type(L, -1);
        if (t != LUA_TTABLE && t != LUA_TUSERDATA) {
            lua_pushnil(L);
            return 1;
        }
        lua_pushlstring(L, path + start, end - start);
        lua_gettable(L, -2);
        lua_remove(L, -2);
        if (end >= n) return 1;
        start = end + 1;
    }
}

}  // namespace

LuaState::LuaState(FileSource* source) : core_(std::make_shared<Core>()), source_(source) {
    lua_State* L = luaL_newstate();
    if (!L) throw std::runtime_error("cannot create a script state: out of memory");
    core_->L = L;
    luaL_openlibs(L);
    ReserveReferences(L);
    lua_pushlightuserdata(L, &kTypeKey);
    lua_getglobal(L, "type");
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(L, &kErrorKey);
    lua_getglobal(L, "error");
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(L, &kStateKey);
    lua_pushlightuserdata(L, this);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(L, &kResolverKey);
    lua_pushcfunction(L, Resolve);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_pushcfunction(L, Traceback);
    traceback_ = luaL_ref(L, LUA_REGISTRYINDEX);

    // The source is the only loader: keep the preload searcher, drop the file-system ones.
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaders");
    lua_rawgeti(L, -1, 1);
    lua_newtable(L);
    lua_pushvalue(L, -2);
    lua_rawseti(L, -2, 1);
    lua_pushcfunction(L, SourceSearcher);
    lua_rawseti(L, -2, 2);
    lua_setfield(L, -4, "loaders");
    lua_pop(L, 2);
    lua_pushstring(L, "");
    lua_setfield(L, -2, "path");
    lua_pushstring(L, "");
    lua_setfield(L, -2, "cpath");
    lua_pop(L, 1);

    lua_register(L, "loadfile", LoadFile);
    lua_register(L, "dofile", DoFileGlobal);
    lua_register(L, "print", Print);
}

LuaState::~LuaState() {
    lua_State* L = core_->L;
    // References held elsewhere expire before the state goes, so none touches a closed state.
    core_.reset();
    lua_close(L);
}

LuaState* LuaState::From(lua_State* L) {
    lua_pushlightuserdata(L, &kStateKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* state = static_cast<LuaState*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return state;
}

void LuaState::OpenLibrary(lua_CFunction open) {
    lua_State* L = this->L();
    lua_pushcfunction(L, open);
    ProtectedCall(0, 0);
}

void LuaState::Preload(const std::string& module, lua_CFunction open) {
    lua_State* L = this->L();
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "preload");
    lua_pushcfunction(L, open);
    lua_setfield(L, -2, module.c_str());
    lua_pop(L, 2);
}

void LuaState::OpenIntoLoaded(const std::string& module, lua_CFunction open) {
    lua_State* L = this->L();
    lua_pushcfunction(L, open);
    ProtectedCall(0, 1);
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaded");
    lua_pushvalue(L, -3);
    lua_setfield(L, -2, module.c_str());
    lua_pop(L, 3);
}

void LuaState::SetTop(int top) {
    lua_settop(L(), top);
}

void LuaState::CollectGarbage() {
    lua_gc(L(), LUA_GCCOLLECT, 0);
}

void LuaState::Bind() {
    BindTypes(L(), TypeRegistry::Instance());
}

void LuaState::Start() {
    lua_State* L = this->L();
    lua_getglobal(L, "require");
    lua_pushstring(L, kRuntimeModule);
    ProtectedCall(1, 0);
    started_ = true;
}

void LuaState::DoFile(const std::string& fileName) {
    lua_State* L = this->L();
    std::string error;
    bool notFound = false;
    if (!LoadFromSource(L, fileName, error, notFound)) {
        if (notFound)
            throw LuaError("cannot open " + fileName + ": No such file or directory" + error, "");
        throw LuaError(error, "");
    }
    ProtectedCall(0, 0);
}

void LuaState::DoString(const std::string& chunk, const std::string& chunkName) {
    lua_State* L = this->L();
    std::string name = "@" + chunkName;
    if (luaL_loadbuffer(L, chunk.data(), chunk.size(), name.c_str()) != 0) throw ErrorFromStack(L);
    ProtectedCall(0, 0);
}

bool LuaState::PushPath(const std::string& name) {
    lua_State* L = this->L();
    lua_pushlightuserdata(L, &kResolverKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_pushlstring(L, name.data(), name.size());
    if (lua_pcall(L, 1, 1, 0) != 0) {
        lua_pop(L, 1);
        lua_pushnil(L);
        return false;
    }
    return !lua_isnil(L, -1);
}

bool LuaState::PushFunction(const std::string& name, bool logMiss) {
    lua_State* L = this->L();
    PushPath(name);
    if (lua_type(L, -1) == LUA_TFUNCTION) return true;
    lua_pop(L, 1);
    if (logMiss) Log::Info("script function '" + name + "' not found");
    return false;
}

std::shared_ptr<LuaFunction> LuaState::GetFunction(const std::string& name, bool logMiss) {
    lua_State* L = this->L();
    if (!PushFunction(name, logMiss)) return nullptr;
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    return std::make_shared<LuaFunction>(*this, ref, name);
}

void LuaState::ProtectedCall(int args, int results) {
    lua_State* L = this->L();
    int base = lua_gettop(L) - args;
    lua_rawgeti(L, LUA_REGISTRYINDEX, traceback_);
    lua_insert(L, base);
    int status = lua_pcall(L, args, results, base);
    lua_remove(L, base);
    if (status != 0) throw ErrorFromStack(L);
}

int LuaState::MakeCaller(std::string_view name, int kind) {
    auto found = callers_.find(name);
    if (found == callers_.end()) found = callers_.emplace(std::string(name), CallerSlots{}).first;
    CallerSlots& slots = found->second;
    lastCaller_ = &slots;
    lastCallerName_ = name;
    if (slots[kind] != 0) return slots[kind];
    lua_State* L = this->L();
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t end = name.find('.', start);
        if (end == std::string::npos) end = name.size();
        parts.emplace_back(name.substr(start, end - start));
        if (end == name.size()) break;
        start = end + 1;
    }
    std::string source = CallerSource(parts, kind / 2, kind % 2 != 0);
    if (luaL_loadbuffer(L, source.data(), source.size(), "=call by name") != 0)
        throw ErrorFromStack(L);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    lua_pushlightuserdata(L, &kTypeKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(L, &kErrorKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(L, &kNotFound);
    ProtectedCall(4, 1);
    slots[kind] = luaL_ref(L, LUA_REGISTRYINDEX);
    return slots[kind];
}

bool LuaState::CallByNameFailed(std::string_view name, int handler) {
    lua_State* L = this->L();
    if (lua_touserdata(L, -1) != &kNotFound) ThrowCallError(L, handler);
    lua_settop(L, handler - 1);
    Log::Info("script function '" + std::string(name) + "' not found");
    return false;
}

}  // namespace engine::lua
