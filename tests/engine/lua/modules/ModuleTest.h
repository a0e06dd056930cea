#pragma once

#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>

#include "engine/lua/LuaState.h"
#include "engine/lua/LuaTestSupport.h"
#include "engine/lua/modules/Modules.h"

namespace moduletest {

// A script state with the native modules opened as the client opens them; the checks run
// as Lua, with `assert`, so that a failure reports the script line.
struct ModuleTest : ::testing::Test {
    luatest::MemorySource source;
    std::unique_ptr<engine::lua::LuaState> state;

    ModuleTest() {
        state = std::make_unique<engine::lua::LuaState>(&source);
        state->OpenLibrary(luaopen_sproto_core);
        state->OpenLibrary(luaopen_pb);
        state->OpenLibrary(luaopen_struct);
        Run(R"(
            function hex(s) return (s:gsub('.', function(c) return string.format('%02x', c:byte()) end)) end
            function unhex(h) return (h:gsub('%s', ''):gsub('..', function(x) return string.char(tonumber(x, 16)) end)) end
            function fails(pattern, f, ...)
                local ok, err = pcall(f, ...)
                assert(not ok, 'expected an error matching ' .. pattern)
                assert(tostring(err):find(pattern), 'error was: ' .. tostring(err))
            end
        )");
    }
    void Run(const std::string& code) { state->DoString(code, "test.lua"); }
    void SetString(const char* name, const std::string& bytes) {
        lua_State* L = state->L();
        lua_pushlstring(L, bytes.data(), bytes.size());
        lua_setglobal(L, name);
    }
    std::string GetString(const char* name) {
        lua_State* L = state->L();
        lua_getglobal(L, name);
        size_t len = 0;
        const char* s = lua_tolstring(L, -1, &len);
        std::string out = s ? std::string(s, len) : std::string();
        lua_pop(L, 1);
        return out;
    }
};

}  // namespace moduletest
