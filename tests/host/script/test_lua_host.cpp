/*
 * Runs small Lua programs inside a host session and checks module lookup, start and restart of the
 * script state, pausing, calls between host and script, and the host types bound for scripts. Most
 * tests hand a main script to Start, call DefineGetter, and read the script's globals back through
 * Global<T>, so scripts leave their results in globals. Restart is a routine: it is given to the
 * engine's Tasks and proceeds while Step runs frames. To start again afterwards, the tests unload
 * the bundles, initialize AssetGameMgr and then initialize the script manager, in that order.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/HostSession.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/BundleWriter.h"
#include "engine/core/Engine.h"
#include "engine/lua/BaseScripts.h"
#include "engine/lua/Bytecode.h"
#include "host/core/AppFacade.h"
#include "host/core/GameConfig.h"
#include "host/core/GameConst.h"
#include "host/resources/AssetGameMgr.h"
#include "host/script/LuaGameMgr.h"
#include "host/util/Util.h"
#include "support/LogCapture.h"
#include "LuaHostFixture.h"

namespace {

namespace fs = std::filesystem;
using host::AppFacade;
using host::Util;
using luahost::LuaHostTest;

TEST_F(LuaHostTest, MainRunsFromTheBundleOfThisWidthAndModulesResolveByTheNamingRules) {
    // The pcall keeps the failing require from ending main; its message is put into the global
    // `unlisted`, because `ok` and `err` are locals that the host side cannot read.
    Start(R"(
        function main()
            width = 64
            item = require('a.b.c').name
            price = require('configtable.item').price
            local ok, err = pcall(require, 'b.x')
            unlisted = err
        end
    )");
    // An assertion rather than an expectation: had main failed, the globals read below would be
    // unset and would only add misleading failures.
    ASSERT_TRUE(lua_->IsRunning());
    DefineGetter();
    EXPECT_EQ(Global<int>("width"), 64) << "the lua32 lines of LuaConfig are skipped";
    EXPECT_EQ(Global<std::string>("item"), "a.b.c");
    EXPECT_EQ(Global<int>("price"), 12) << "configtable modules are loose files";
    EXPECT_NE(Global<std::string>("unlisted").find("module 'b.x' not found"), std::string::npos)
        << "a bundle on disk but absent from LuaConfig is not searched";
    auto* asset = AppFacade::Instance()->GetManager<host::AssetGameMgr>();
    const auto& open = asset->AssetCache();
    // The cache is keyed by bundle file name, so a count of 0 means the bundle is not open at this
    // moment. It does not tell whether it was opened earlier.
    EXPECT_EQ(open.count("lua32.u3dres"), 0u);
    EXPECT_EQ(open.count("lua64_a.u3dres"), 1u) << "script bundles stay open";
    EXPECT_EQ(open.count("luaconfig.u3dres"), 0u) << "the list is closed again";
}

TEST_F(LuaHostTest, AssetManagerInitializeFromAScriptKeepsTheScriptBundlesOpen) {
    // The asset manager is initialized again in the middle of main, before the require. If that
    // dropped the script bundles, 'a.b.c' could no longer be loaded and `item` would stay unset.
    Start(R"(
        function main()
            AppFacade.MainObject:GetComponent('AssetGameMgr'):Initialize()
            item = require('a.b.c').name
        end
    )");
    ASSERT_TRUE(lua_->IsRunning());
    DefineGetter();
    EXPECT_EQ(Global<std::string>("item"), "a.b.c");
}

TEST_F(LuaHostTest, ConfigurationTablesNeverComeFromABundle) {
    cache_.Standard("function main() ok, err = pcall(require, 'configtable.other') end");
    // A script named `other` is put into a bundle under the configtable path, so the failing
    // require below shows that such a bundle does not stand in for the loose file.
    cache_.Bundle("lua64_configtable.u3dres", "Lua64/configtable",
                  {{"other.lua.bytes", "return 1"}});
    // Both managers are initialized by hand here, after the extra bundle has been written, with
    // the asset manager first because the script manager loads main through the bundles.
    AppFacade::Instance()->GetManager<host::AssetGameMgr>()->Initialize();
    lua_->Initialize();
    DefineGetter();
    EXPECT_FALSE(Global<bool>("ok"));
    EXPECT_NE(Global<std::string>("err").find("lua64_configtable_other.lua.bytes"),
              std::string::npos)
        << "the missing loose file is named: " << Global<std::string>("err");
}

TEST_F(LuaHostTest, CallsBeforeInitializeAndAfterRestartDoNothing) {
    EXPECT_EQ(lua_->GetFunction("main"), nullptr);
    Util::CallLuaFunction("main");
    // With no function to call, InvokeLuaFunction returns the empty value of the requested type: 0
    // for int and "" for std::string.
    EXPECT_EQ(Util::InvokeLuaFunction<int>("langmgr.gettxt", "m", 1), 0);
    EXPECT_EQ(Util::InvokeLuaFunction<std::string>("nothing", 1), "");

    // `starts` counts the runs of main within one state. A second run in the same state, or a
    // global carried over from the old one, would make it 2 in the last check.
    Start("function main() starts = (starts or 0) + 1 end\nfunction pause() paused = true end");
    ASSERT_TRUE(lua_->GetFunction("main"));
    engine::Engine& engine = session_->GetEngine();
    engine.Tasks().Start(lua_->Restart());
    // Starting the routine does not finish the restart; these frames let it run to its end before
    // the new state is examined.
    for (int i = 0; i < 3; ++i) Step();
    EXPECT_EQ(lua_->GetFunction("main"), nullptr) << "a fresh state runs nothing yet";
    // `appPaused` holds a reference to a script function. A reference belongs to the state it was
    // made in, so it must read as invalid once that state is gone.
    EXPECT_FALSE(lua_->appPaused->IsValid()) << "references into the old state are absent";
    engine.SetApplicationPaused(true);  // must call nothing, and not crash
    engine.SetApplicationPaused(false);

    // The bundles opened for the old state are released first, then the asset manager and the
    // scripts start anew; main runs again only at the last of these calls.
    AppFacade::Instance()->GetManager<host::AssetGameMgr>()->UnloadAllAssetBundle(true);
    AppFacade::Instance()->GetManager<host::AssetGameMgr>()->Initialize();
    lua_->Initialize();
    DefineGetter();
    EXPECT_EQ(Global<int>("starts"), 1) << "main ran once in the new state";
}

// The state a script runs in must outlive the script's own call, whoever asks for the restart.
TEST_F(LuaHostTest, RestartWorksFromAScriptFromAFrameHandlerAndFromHostCode) {
    // The three origins differ in what is on the call stack when the restart is requested: a chunk
    // run by DoString, a handler inside a frame, or host code with no script running.
    enum class From { Script, UpdateBeat, Host };
    for (From from : {From::Script, From::UpdateBeat, From::Host}) {
        SCOPED_TRACE(static_cast<int>(from));
        AppFacade::Instance()->GetManager<host::AssetGameMgr>()->UnloadAllAssetBundle(true);
        // The text `beat = true` is appended after main, at the level of the chunk, so it is set
        // by the time main is called. In the other two cases `beat` stays nil and no handler is
        // added.
        Start(R"(
            function restart() AppFacade.MainObject:GetComponent('LuaGameMgr'):Restart() end
            function main()
                starts = (starts or 0) + 1
                if beat then UpdateBeat:Add(function() restart() end) end
            end
        )" + std::string(from == From::UpdateBeat ? "beat = true" : ""));
        ASSERT_TRUE(lua_->IsRunning());
        if (from == From::Script) lua_->GetState()->DoString("restart()", "restart.lua");
        if (from == From::Host) session_->GetEngine().Tasks().Start(lua_->Restart());
        // In the UpdateBeat case the restart is requested only once a frame runs the handler, so
        // the loop must cover that frame as well as the restart itself.
        for (int i = 0; i < 4; ++i) Step();
        EXPECT_FALSE(lua_->IsRunning());
        EXPECT_EQ(lua_->GetFunction("main"), nullptr) << "a fresh state runs nothing yet";
        AppFacade::Instance()->GetManager<host::AssetGameMgr>()->UnloadAllAssetBundle(true);
        AppFacade::Instance()->GetManager<host::AssetGameMgr>()->Initialize();
        lua_->Initialize();
        DefineGetter();
        // No Step comes between Initialize and this check. In the UpdateBeat case main has added
        // its restarting handler again, and a frame run here would ask for another restart.
        EXPECT_EQ(Global<int>("starts"), 1) << "main ran once in the new state";
        // The turn ends with one more restart, so the next turn's Start does not meet the state
        // that is running now.
        session_->GetEngine().Tasks().Start(lua_->Restart());
        for (int i = 0; i < 4; ++i) Step();
    }
}

TEST_F(LuaHostTest, PauseAndResumeFollowWhatTheScriptsDefine) {
    // `defines` is script source added after an empty main, `pause` is the change under test (true
    // for pausing, false for resuming), and `expected` is the final value of the global `calls`.
    struct Case {
        const char* defines;
        bool pause;
        const char* expected;
    };
    // The last two rows show that the fallback goes one way. Pausing without a `pause` function
    // calls `resume`, while resuming without a `resume` function calls nothing and leaves 'none'.
    const Case cases[] = {
        {"function pause() calls = 'pause' end function resume() calls = 'resume' end", true,
         "pause"},
        {"function pause() calls = 'pause' end function resume() calls = 'resume' end", false,
         "resume"},
        {"function resume() calls = 'resume' end", true, "resume"},
        {"function pause() calls = 'pause' end", false, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.defines) + (c.pause ? " / pause" : " / resume"));
        engine::Engine& engine = session_->GetEngine();
        // Each case gets a state of its own. Otherwise a `pause` or `resume` defined by the
        // previous row would still be there and hide the missing function.
        engine.Tasks().Start(lua_->Restart());
        for (int i = 0; i < 3; ++i) Step();
        AppFacade::Instance()->GetManager<host::AssetGameMgr>()->UnloadAllAssetBundle(true);
        Start(std::string("calls = 'none'\nfunction main() end\n") + c.defines);
        // The engine is first put into the opposite state, so that the second call is a real
        // change. For the second row this sets `calls` to 'pause', the reset returns it to 'none',
        // and resuming then gives 'resume'.
        engine.SetApplicationPaused(!c.pause);
        lua_->GetState()->DoString("calls = 'none'", "reset.lua");
        engine.SetApplicationPaused(c.pause);
        DefineGetter();
        EXPECT_EQ(Global<std::string>("calls"), c.expected);
    }
}

TEST_F(LuaHostTest, CallOperationsPassValuesAndSkipWhatDoesNotResolve) {
    // `network` must be a table before `function network.onmessage` is reached, since that line
    // stores a field in it.
    Start(R"(
        network = {}
        function main() end
        function network.onmessage(body) got = body; size = #body end
        gamemgr = { addfileprogress = function(f, n) progress = f .. '/' .. n end }
    )");
    DefineGetter();
    const std::vector<uint8_t> body = {1, 0, 2, 0, 0, 3};
    Util::CallLuaFunction("network.onmessage", body);
    EXPECT_EQ(Global<int>("size"), 6) << "zero bytes inside a buffer reach the script";
    // The length 6 is given explicitly because a std::string built from the bare literal would
    // stop at the first zero byte and hold one character.
    EXPECT_EQ(Global<std::string>("got"), std::string("\1\0\2\0\0\3", 6));
    Util::CallLuaFunction("gamemgr.addfileprogress", 0.5f, 12);
    EXPECT_EQ(Global<std::string>("progress"), "0.5/12");
    // The first path breaks at its first part, the second at its last. Neither raises an error,
    // and the log check covers the first.
    Util::CallLuaFunction("missing.table.fn", 1);
    Util::CallLuaFunction("network.missing", 1);
    EXPECT_TRUE(log_.Has("script function 'missing.table.fn' not found"));

    // Names resolve afresh at every call: a replaced function, a replaced table and a removed
    // function are all seen at once.
    lua_->GetState()->DoString("count = 3; network.onmessage = function(b) got = 'new' end",
                               "swap.lua");
    Util::CallLuaFunction("network.onmessage", body);
    EXPECT_EQ(Global<std::string>("got"), "new");
    lua_->GetState()->DoString("network = { onmessage = function() got = 'table' end }",
                               "swap.lua");
    Util::CallLuaFunction("network.onmessage", body);
    EXPECT_EQ(Global<std::string>("got"), "table");
    lua_->GetState()->DoString("network.onmessage = nil; got = 'none'", "swap.lua");
    Util::CallLuaFunction("network.onmessage", body);
    EXPECT_EQ(Global<std::string>("got"), "none");
    Util::CallLuaFunction("count.field", 1);  // through a number: skipped, no error
    EXPECT_EQ(Util::InvokeLuaFunction<int>("count.field"), 0);

    // The second argument of DoString names the chunk, which is why the message and the traceback
    // below begin their positions with fail.lua:1.
    lua_->GetState()->DoString("function network.fail(m) error('bad ' .. m) end", "fail.lua");
    try {
        Util::CallLuaFunction("network.fail", std::string("frame"));
        // Reached only if the call returns normally, which would mean that the error was swallowed
        // on its way to the host.
        ADD_FAILURE() << "the script error did not reach the caller";
    } catch (const engine::lua::LuaError& e) {
        EXPECT_EQ(e.Message(), "fail.lua:1: bad frame");
        EXPECT_NE(e.Traceback().find("fail.lua:1"), std::string::npos) << e.Traceback();
    }
    // Checked after the successful, the skipped and the failing calls, so a value left behind by
    // one of those paths shows up here.
    EXPECT_EQ(lua_gettop(lua_->GetState()->L()), 0) << "nothing is left on the stack";
}

TEST_F(LuaHostTest, AScriptErrorInMainIsLoggedWithFileLineAndTraceback) {
    Start("local function deeper() error('no hero') end\nfunction main()\n deeper()\nend");
    EXPECT_FALSE(lua_->IsRunning());
    std::vector<std::string> errors = log_.Texts(engine::LogLevel::Error);
    // Must stop the test when it fails, because back() on an empty vector is undefined.
    ASSERT_FALSE(errors.empty());
    const std::string& e = errors.back();
    EXPECT_NE(e.find("main.lua:1: no hero"), std::string::npos) << e;
    EXPECT_NE(e.find("stack traceback:"), std::string::npos) << e;
    EXPECT_NE(e.find("main.lua:3"), std::string::npos) << "the caller's line: " << e;
    Step();  // the host goes on
}

TEST_F(LuaHostTest, TheStandardModulesAreThere) {
    // lpeg and struct are used as globals without a require, and struct must be the same table
    // that require returns. cjson.safe gives nil for malformed text where plain cjson would raise
    // an error and end main.
    Start(R"(
        function main()
            local cjson = require 'cjson'
            json = cjson.encode({ a = 1 })
            safe = require('cjson.safe').decode('{bad') == nil
            peg = lpeg.match(lpeg.P('ab') ^ 1, 'ababx')
            socketed = type(require('socket.core').gettime) == 'function'
            mimed = require('mime.core').b64('hi')
            natives = type(require('sproto.core').newproto) == 'function' and
                type(require('pb').encode) == 'function' and struct == require('struct') and
                type(require('pb.slice').new) == 'function'
        end
    )");
    DefineGetter();
    EXPECT_EQ(Global<std::string>("json"), "{\"a\":1}");
    EXPECT_TRUE(Global<bool>("safe"));
    // The pattern matches 'ab' one or more times. In 'ababx' it consumes four characters, and
    // lpeg.match returns the position after the match, 5.
    EXPECT_EQ(Global<int>("peg"), 5);
    EXPECT_TRUE(Global<bool>("socketed"));
    EXPECT_EQ(Global<std::string>("mimed"), "aGk=");
    EXPECT_TRUE(Global<bool>("natives"));
}

TEST_F(LuaHostTest, FrameEventsAndRoutinesRunEveryFrame) {
    // The failing handler shares UpdateBeat with the counting one, so `frames` reaching 5 shows
    // that an error in one handler does not stop the other in later frames.
    Start(R"(
        function main()
            frames, fixed, late = 0, 0, 0
            UpdateBeat:Add(function(dt) frames = frames + 1; lastdt = dt end)
            LateUpdateBeat:Add(function() late = late + 1 end)
            FixedUpdateBeat:Add(function(step) fixed = fixed + 1 end)
            coroutine.start(function() coroutine.step(2); stepped = Time.frameCount end)
            UpdateBeat:Add(function() error('one bad handler') end)
        end
    )");
    for (int i = 0; i < 5; ++i) Step();
    DefineGetter();
    EXPECT_EQ(Global<int>("frames"), 5);
    EXPECT_EQ(Global<int>("late"), 5);
    // Only a lower bound is checked, because fixed steps need not match frames one for one.
    EXPECT_GT(Global<int>("fixed"), 0);
    EXPECT_NEAR(Global<double>("lastdt"), 1.0 / 30, 1e-6);
    EXPECT_EQ(Global<int>("stepped"), 2) << "resumed in the second frame after it stepped";
    EXPECT_FALSE(log_.Texts(engine::LogLevel::Error).empty()) << "the bad handler is reported";
}

TEST_F(LuaHostTest, HostTypesFollowTheBindingRulesFromScripts) {
    Start("function main() end");
    host::GameConfig::Add("ServerPort", "8080");
    // `try` returns 'ok' or the error text of a statement, and `eval` returns the value of an
    // expression. With these two, each rule below is a single line of script.
    lua_->GetState()->DoString(R"(
        function try(code)
            local ok, err = pcall(loadstring(code))
            return ok and 'ok' or err
        end
        function eval(code) return loadstring('return ' .. code)() end
    )",
                               "rules.lua");
    // The result stays an engine::Value, so each check picks the conversion it needs, such as
    // AsString or AsBool.
    auto eval = [&](const std::string& code) {
        return Util::InvokeLuaFunction<engine::Value>("eval", code);
    };
    auto attempt = [&](const std::string& code) {
        return Util::InvokeLuaFunction<std::string>("try", code);
    };
    EXPECT_NE(attempt("GameConst.PasswordKey = 'x'").find("GameConst.PasswordKey is read-only"),
              std::string::npos);
    EXPECT_NE(attempt("GameConst.FileData = 'x'").find("GameConst.FileData is read-only"),
              std::string::npos);
    EXPECT_EQ(attempt("GameConst.AppVersion = '2.5'"), "ok");
    EXPECT_EQ(host::GameConst::AppVersion, "2.5") << "read-write switches reach the host";
    EXPECT_EQ(eval("GameConst.ConfigPath").AsString(), host::GameConst::ConfigPath())
        << "paths are computed on each read";
    // The setting was added as the string "8080"; GetInt converts it on reading.
    EXPECT_EQ(eval("GameConfig.GetInt('ServerPort')").AsInteger(), 8080);
    // Two separate calls must yield values that compare equal in Lua, or scripts could not compare
    // host objects with ==.
    EXPECT_TRUE(eval("MgrUtil.GetAssetGameMgr() == MgrUtil.GetAssetGameMgr()").AsBool());
    EXPECT_FALSE(eval("MgrUtil.GetAssetGameMgr() == nil").AsBool());
    EXPECT_TRUE(eval("MgrUtil.GetType('AssetGameMgr') == AssetGameMgr").AsBool());
    EXPECT_TRUE(eval("AppFacade.Instance.MainObject == MgrUtil.GetAssetGameMgr().node").AsBool());
    EXPECT_EQ(eval("Util.New():MD5('')").AsString(), "d41d8cd98f00b204e9800998ecf8427e")
        << "a stand-in reaches the statics";
    EXPECT_NE(attempt("MgrUtil.GetAssetGameMgr():LoadAsset('a', 'b')").find("no overload takes"),
              std::string::npos)
        << "only the one-argument load is bound";

    lua_->GetState()->DoString("function network_hook(n) hooked = n end", "hook.lua");
    // The call goes from the host into `try`, out to the host through Util, and back into the
    // script function, so calls into the state must be able to nest.
    EXPECT_EQ(attempt("Util.CallLuaFunction('network_hook', 7)"), "ok");
    EXPECT_EQ(eval("hooked").AsInteger(), 7) << "scripts reach the call operation too";
}

}  // namespace
