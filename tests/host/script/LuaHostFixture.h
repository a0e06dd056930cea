/*
 * Boots a host session on a temporary data directory and gives Lua tests a hand-built script cache
 * to load from. SetUp boots the session and finds the script manager but loads no scripts; a test
 * calls Start with its main script, which writes the cache and then initialises bundles and
 * scripts. ScriptCache writes the bundles, and LuaHostTest owns the session and removes the
 * directory. To read Lua globals, a test calls DefineGetter and then Global.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/HostSession.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/BundleWriter.h"
#include "engine/core/Engine.h"
#include "engine/lua/BaseScripts.h"
#include "host/core/AppFacade.h"
#include "host/core/GameConst.h"
#include "host/resources/AssetGameMgr.h"
#include "host/script/LuaGameMgr.h"
#include "host/util/Util.h"
#include "support/LogCapture.h"

// A host booted from the fixture package, whose scripts a test puts in its cache.
namespace luahost {

namespace fs = std::filesystem;

// A cache laid out as the pack step writes it, built by hand so that each naming rule of the
// loader shows in the fixture: bundles per width, a folder split off, a bundle on disk that
// the script configuration does not list, and loose configuration tables.
struct ScriptCache {
    using Scripts = std::map<std::string, std::string>;  // asset name -> text
    fs::path dir;

    // Each script goes in under its bare asset name, with prefix/name as its path. The folder in
    // dir must exist already; Standard creates it.
    void Bundle(const std::string& file, const std::string& prefix, const Scripts& scripts) {
        engine::BundleWriter writer;
        for (const auto& [name, text] : scripts)
            writer.Add({name, "TextAsset", prefix + "/" + name, prefix + "/" + name},
                       std::vector<uint8_t>(text.begin(), text.end()));
        writer.Write(dir / file);
    }
    void Text(const std::string& file, const std::string& asset, const std::string& text) {
        Bundle(file, "", {{asset, text}});
    }
    void Loose(const std::string& file, const std::string& text) {
        std::ofstream(dir / file, std::ios::binary) << text;
    }
    void Standard(const std::string& mainScript) {
        fs::create_directories(dir);
        engine::BundleWriter index;
        std::string manifest = engine::AssetBundleManifest().ToJson();
        index.Add({"AssetBundleManifest", "AssetBundleManifest", "AssetBundleManifest.json", ""},
                  std::vector<uint8_t>(manifest.begin(), manifest.end()));
        index.Write(dir / "index.u3dres");
        // The two-segment keys are what split the subfolders off: Lua64/a and Lua64/b each get a
        // bundle of their own, while the rest of Lua64 stays in lua64.u3dres.
        Text("assetconfig.u3dres", "AssetConfig", "Lua32|1\nLua64|1\nLua64/a|1\nLua64/b|1");
        Scripts lua64 = {{"main.lua.bytes", mainScript}};
        // The last four characters of each file name are replaced, so x.lua becomes x.lua.bytes. A
        // base script with the same resulting name as the main script would overwrite it, because
        // it is assigned later.
        for (const auto& s : engine::lua::BaseScripts())
            lua64[s.file.substr(0, s.file.size() - 4) + ".lua.bytes"] = s.source;
        Bundle("lua64.u3dres", "Lua64", lua64);
        Bundle("lua64_a.u3dres", "Lua64/a", {{"c.lua.bytes", "return { name = 'a.b.c' }"}});
        Bundle("lua64_b.u3dres", "Lua64/b", {{"x.lua.bytes", "return {}"}});
        Bundle("lua32.u3dres", "Lua32", {{"main.lua.bytes", "function main() width = 32 end"}});
        // lua64_b.u3dres is left out on purpose, although it is written above and has a key in the
        // asset configuration.
        Text("luaconfig.u3dres", "LuaConfig", "lua32.u3dres\nlua64.u3dres\nlua64_a.u3dres");
        Loose("lua64_configtable_item.lua.bytes", "return { price = 12 }");
    }
};

class LuaHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Global state is cleared before the boot as well as after the test, so leftovers from
        // elsewhere in the process cannot affect it.
        engine::mvc::Facade::ResetInstance();
        host::GameConst::ResetForTests();
        // Process id and test name together keep test processes running side by side out of each
        // other's directories.
        data_ = fs::temp_directory_path() /
                ("gh-lua-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(data_);
        app::HostSession::Options options;
        options.package = fs::path(GH_FIXTURES) / "package";
        options.data = data_;
        session_ = std::make_unique<app::HostSession>(options);
        session_->Boot();
        Step();
        Step();
        cache_.dir = host::GameConst::CachePath();
        // Looked up only after the boot and two frames. A null here is a fatal failure in SetUp,
        // so the test body is not run.
        lua_ = host::AppFacade::Instance()->GetManager<host::LuaGameMgr>();
        ASSERT_NE(lua_, nullptr);
    }
    void TearDown() override {
        // The session goes first, while the facade, the constants and the data directory it was
        // running on still exist.
        session_.reset();
        engine::mvc::Facade::ResetInstance();
        host::GameConst::ResetForTests();
        fs::remove_all(data_);
    }
    void Step() { session_->GetEngine().Step(1.0f / 30); }
    // The start-up command's part: bundles first, then the scripts.
    void Start(const std::string& mainScript) {
        // The bundles have to be on disk before either manager is initialised.
        cache_.Standard(mainScript);
        host::AppFacade::Instance()->GetManager<host::AssetGameMgr>()->Initialize();
        lua_->Initialize();
    }
    template <class R>
    R Global(const std::string& name) {
        // Works only after DefineGetter has put __get into the Lua state.
        return host::Util::InvokeLuaFunction<R>("__get", name);
    }
    void DefineGetter() {
        lua_->GetState()->DoString("function __get(name) return _G[name] end", "get.lua");
    }

    fs::path data_;
    std::unique_ptr<app::HostSession> session_;
    ScriptCache cache_;
    host::LuaGameMgr* lua_ = nullptr;
    // Built with the fixture, before SetUp, so it also captures what is logged during the boot.
    testsupport::LogCapture log_;
};

}  // namespace luahost
