#pragma once

// The driver shared by the fuzz targets of the script modules: one state for the whole run,
// and each input handed to the script function `fuzz`, which calls the module in protected
// mode. A Lua error is therefore an expected outcome; only a crash or a sanitizer report is a
// finding.
#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace fuzzsupport {

inline lua_State*& HarnessState() {
    static lua_State* state = nullptr;
    return state;
}

// `open` puts the module (and any fixture it needs) into the state; `harness` defines `fuzz`.
inline int RunModuleHarness(void (*open)(lua_State*), const char* harness, const uint8_t* data,
                            size_t size) {
    lua_State*& L = HarnessState();
    if (!L) {
        L = luaL_newstate();
        luaL_openlibs(L);
        open(L);
        if (luaL_dostring(L, harness) != 0) std::abort();
        // Closing at exit frees what the modules hold, which the leak check would report.
        std::atexit([] { lua_close(HarnessState()); });
    }
    lua_getglobal(L, "fuzz");
    lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
    if (lua_pcall(L, 1, 0, 0) != 0) std::abort();  // the harness catches every module error
    lua_gc(L, LUA_GCSTEP, 64);
    return 0;
}

}  // namespace fuzzsupport
