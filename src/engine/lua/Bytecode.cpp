#include "engine/lua/Bytecode.h"

#include <lua.hpp>

#include <memory>
#include <stdexcept>

namespace engine::lua {

namespace {

int AppendChunk(lua_State*, const void* data, size_t size, void* out) {
    static_cast<std::string*>(out)->append(static_cast<const char*>(data), size);
    return 0;
}

}  // namespace

std::string CompileToBytecode(const std::string& source, const std::string& chunkName) {
    std::unique_ptr<lua_State, void (*)(lua_State*)> L(luaL_newstate(), lua_close);
    if (!L) throw std::runtime_error("cannot create a script state to compile " + chunkName);
    std::string name = "@" + chunkName;
    if (luaL_loadbuffer(L.get(), source.data(), source.size(), name.c_str()) != 0)
        throw std::runtime_error(lua_tostring(L.get(), -1));
    std::string out;
    if (lua_dump(L.get(), AppendChunk, &out) != 0)
        throw std::runtime_error("cannot write the bytecode of " + chunkName);
    return out;
}

bool IsBytecode(const std::string& bytes) {
    return bytes.size() >= 3 && bytes[0] == '\x1b' && bytes[1] == 'L' && bytes[2] == 'J';
}

}  // namespace engine::lua
