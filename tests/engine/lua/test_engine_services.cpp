#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "LuaTestSupport.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/io/Device.h"
#include "engine/io/Preferences.h"
#include "engine/lua/LuaFunction.h"
#include "engine/lua/LuaState.h"

namespace engine::lua {
namespace {

namespace fs = std::filesystem;

struct ServicesTest : ::testing::Test {
    fs::path prefs = fs::temp_directory_path() / ("gh-services-" + std::to_string(::getpid()) +
                                                  ".sqlite3");
    Engine engine;
    luatest::MemorySource source;
    LuaState state{&source};

    ServicesTest() {
        Preferences::Open(prefs);
        Preferences::DeleteAll();
        state.Bind();
    }
    ~ServicesTest() override {
        Preferences::Close();
        fs::remove(prefs);
    }
    void Run(const std::string& code) { state.DoString(code, "t.lua"); }
    template <class R>
    R Eval(const std::string& expression) {
        Run("function __eval() return " + expression + " end");
        return state.GetFunction("__eval")->Invoke<R>();
    }
};

TEST_F(ServicesTest, PreferencesWrittenByScriptsOutliveTheProcess) {
    Run(R"(
        local P = engine.PlayerPrefs
        P.SetInt('DownAddAssetState', 2)
        P.SetFloat('volume', 0.5)
        P.SetString('CHANNELID', 'store')
        P.SetString('gone', 'x')
        P.DeleteKey('gone')
        P.Save()
    )");
    Preferences::Close();
    Preferences::Open(prefs);
    EXPECT_EQ(Preferences::GetInt("DownAddAssetState"), 2);
    EXPECT_TRUE(Eval<bool>("engine.PlayerPrefs.GetString('CHANNELID') == 'store'"));
    EXPECT_TRUE(Eval<bool>("engine.PlayerPrefs.GetFloat('volume') == 0.5"));
    EXPECT_TRUE(Eval<bool>("engine.PlayerPrefs.GetInt('missing', 7) == 7"));
    EXPECT_TRUE(Eval<bool>("engine.PlayerPrefs.HasKey('CHANNELID') and "
                           "not engine.PlayerPrefs.HasKey('gone')"));
    Run("engine.PlayerPrefs.DeleteAll()");
    EXPECT_FALSE(Preferences::HasKey("DownAddAssetState"));
    std::string error;
    try {
        Run("engine.PlayerPrefs.SetInt('DownAddAssetState', 2.5)");
    } catch (const LuaError& e) {
        error = e.Message();
    }
    EXPECT_NE(error.find("PlayerPrefs.SetInt: argument 2 (value): expected an integer"),
              std::string::npos)
        << error;
}

TEST_F(ServicesTest, ApplicationScreenAndTimeAnswerFromTheEngineAndTheDevice) {
    Device::Overrides device;
    device.screenWidth = 720;
    device.screenHeight = 1280;
    device.identifier = "com.example.game";
    Device::Configure(device);
    Application::version = "1.2.3";
    std::string opened;
    Application::SetUrlOpener([&](const std::string& url) { opened = url; });
    Run(R"(
        local A, S, T = engine.Application, engine.Screen, engine.Time
        A.targetFrameRate = 30
        S.sleepTimeout = -1
        T.timeScale = 0.5
        A.OpenURL('https://example.com/help')
        info = A.version .. ' ' .. A.identifier .. ' ' .. S.width .. 'x' .. S.height
        safe = S.safeArea
    )");
    EXPECT_EQ(Eval<std::string>("info"), "1.2.3 com.example.game 720x1280");
    EXPECT_TRUE(Eval<bool>("safe.width == 720 and safe.height == 1280 and safe.x == 0"));
    EXPECT_EQ(engine.targetFrameRate, 30);
    EXPECT_EQ(engine.sleepTimeout, -1);
    EXPECT_EQ(opened, "https://example.com/help");
    engine.Step(0.1f);
    EXPECT_NEAR(Eval<double>("engine.Time.deltaTime"), 0.05, 1e-6) << "the time scale applies";
    EXPECT_NEAR(Eval<double>("engine.Time.unscaledDeltaTime"), 0.1, 1e-6);
    EXPECT_EQ(Eval<int>("engine.Time.frameCount"), 1);
    EXPECT_GT(Eval<double>("engine.Time.realtimeSinceStartup"), 0);
    EXPECT_TRUE(Eval<bool>("not pcall(function() engine.Time.timeScale = -1 end)"));
    Run("engine.Application.Quit()");
    EXPECT_TRUE(engine.QuitRequested());
    Application::SetUrlOpener([](const std::string&) {});
    Device::Configure({});
}

}  // namespace
}  // namespace engine::lua
