// struct formats and records: a format string on the first line, the bytes after it.
#include <lua.hpp>

#include <cstddef>
#include <cstdint>

#include <cstdlib>
#include "engine/lua/modules/Modules.h"

namespace {

const char* const kHarness = R"(
    function fuzz(data)
        local fmt, bytes = data:match('^([^\n]*)\n(.*)$')
        if not fmt then fmt, bytes = data, '' end
        pcall(struct.size, fmt)
        local values = {pcall(struct.unpack, fmt, bytes)}
        if values[1] then
            table.remove(values, 1)
            table.remove(values)
            pcall(struct.pack, fmt, unpack(values))
        end
    end
)";

void Open(lua_State* L) {
    lua_pushcfunction(L, luaopen_struct);
    lua_call(L, 0, 0);
}

// One state for the whole run: each input goes through `fuzz` in protected mode, so a
// Lua error is an expected outcome and only a crash or a sanitizer report is a finding.
lua_State* State() {
    static lua_State* L = [] {
        lua_State* s = luaL_newstate();
        luaL_openlibs(s);
        Open(s);
        if (luaL_dostring(s, kHarness) != 0) std::abort();
        // Closing at exit frees what the modules hold, which the leak check would report.
        std::atexit([] { lua_close(State()); });
        return s;
    }();
    return L;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lua_State* L = State();
    lua_getglobal(L, "fuzz");
    lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
    if (lua_pcall(L, 1, 0, 0) != 0) std::abort();  // the harness catches every module error
    lua_gc(L, LUA_GCSTEP, 64);
    return 0;
}
