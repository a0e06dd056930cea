/*
 * Compares what the engine's type registry offers to scripts with a list of the names that scripts
 * rely on. The fixture boots a host session on the fixture package with a temporary data
 * directory. The test then loads a walker and the surface list into the script state, hands over
 * the registry as a plain Lua table, and expects the walker to return an empty string of problems.
 */
#include <gtest/gtest.h>

#include <lua.hpp>

#include <filesystem>
#include <vector>
#include <memory>
#include <string>

#include "app/HostSession.h"
#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/io/FileUtil.h"
#include "engine/lua/LuaFunction.h"
#include "host/core/AppFacade.h"
#include "host/core/GameConst.h"
#include "host/script/LuaGameMgr.h"

namespace {

namespace fs = std::filesystem;

// The types and members another part of the host brings; each leaves this list when it lands.
const std::vector<const char*> kPending = {};

// The registry's description of every type, as the walk reads it.
void PushRegistry(lua_State* L) {
    // Leaves exactly one new table on the stack, an array with an entry for each type; the caller
    // must take it off, as lua_setglobal does.
    lua_newtable(L);
    int i = 0;
    for (const engine::TypeInfo* t : engine::TypeRegistry::Instance().All()) {
        lua_newtable(L);
        lua_pushstring(L, t->FullName().c_str());
        lua_setfield(L, -2, "name");
        lua_pushboolean(L, t->hiddenFromScripts);
        lua_setfield(L, -2, "hidden");
        lua_pushboolean(L, !t->constructors.empty() || t->staticNew);
        lua_setfield(L, -2, "new");
        lua_newtable(L);
        int m = 0;
        // Methods are gathered along the chain of base types, so inherited ones are listed for the
        // derived type as well, and an overridden name can occur twice. The properties below come
        // from the type itself only.
        for (const engine::TypeInfo* b = t; b; b = b->base)
            for (const engine::MethodInfo& method : b->methods) {
                lua_pushstring(L, method.name.c_str());
                lua_rawseti(L, -2, ++m);
            }
        lua_setfield(L, -2, "methods");
        lua_newtable(L);
        int p = 0;
        for (const engine::PropertyInfo& prop : t->properties) {
            lua_newtable(L);
            lua_pushstring(L, prop.name.c_str());
            lua_setfield(L, -2, "name");
            lua_pushboolean(L, prop.isStatic);
            lua_setfield(L, -2, "static");
            lua_pushboolean(L, prop.writable);
            lua_setfield(L, -2, "writable");
            lua_rawseti(L, -2, ++p);
        }
        lua_setfield(L, -2, "props");
        // Stores the finished entry and pops it, so the outer table is on top again for the next
        // type. The index is raised first because Lua arrays start at 1.
        lua_rawseti(L, -2, ++i);
    }
}

class ScriptSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The facade and GameConst hold state for the whole process, so both are reset before a
        // session is built on them.
        engine::mvc::Facade::ResetInstance();
        host::GameConst::ResetForTests();
        // The process id keeps test processes that run at the same time out of each other's data.
        data_ = fs::temp_directory_path() / ("gh-surface-" + std::to_string(::getpid()));
        fs::remove_all(data_);
        app::HostSession::Options options;
        options.package = fs::path(GH_FIXTURES) / "package";
        options.data = data_;
        session_ = std::make_unique<app::HostSession>(options);
        session_->Boot();
        session_->GetEngine().Step(1.0f / 30);
        session_->GetEngine().Step(1.0f / 30);
    }
    void TearDown() override {
        // The session goes first, while the facade and the data directory it was using still
        // exist.
        session_.reset();
        engine::mvc::Facade::ResetInstance();
        fs::remove_all(data_);
    }
    fs::path data_;
    std::unique_ptr<app::HostSession> session_;
};

TEST_F(ScriptSurfaceTest, EveryBoundNameAndEveryNameScriptsRelyOnIsThereAndAnswers) {
    auto* lua = host::AppFacade::Instance()->GetManager<host::LuaGameMgr>();
    ASSERT_NE(lua, nullptr);
    ASSERT_NE(lua->GetState(), nullptr);
    engine::lua::LuaState& state = *lua->GetState();
    fs::path scripts = fs::path(GH_FIXTURES) / "scripts";
    state.DoString(engine::file::ReadText(scripts / "walk_surface.lua"), "walk_surface.lua");
    // The file's text becomes the body of a function, so the table it returns can be assigned to
    // `surface`. As " end)()" follows the text directly, the file must not end in a line comment
    // without a line break.
    state.DoString("surface = (function() " +
                       engine::file::ReadText(scripts / "host_surface.lua") + " end)()",
                   "host_surface.lua");
    lua_State* L = state.L();
    PushRegistry(L);
    lua_setglobal(L, "registry");
    // A set keyed by name, so the walker can test a name with a single lookup; with kPending empty
    // it excuses nothing.
    lua_newtable(L);
    for (const char* name : kPending) {
        lua_pushboolean(L, 1);
        lua_setfield(L, -2, name);
    }
    lua_setglobal(L, "pending");
    state.DoString("problems = walk(surface, registry, pending)", "t.lua");
    lua_getglobal(L, "problems");
    // Copied into a std::string before the pop, as the pointer belongs to Lua and may not outlive
    // the value on the stack. The walker has to return a string, since lua_tostring gives null for
    // nil or a table.
    std::string problems = lua_tostring(L, -1);
    lua_pop(L, 1);
    EXPECT_EQ(problems, "");
}

}  // namespace
