#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Keyboard.h"
#include "engine/io/JavaBridge.h"
#include "host/net/NetGameMgr.h"
#include "host/platform/Androidvantosdk.h"
#include "host/platform/Clipboard.h"
#include "host/platform/Defaultvantosdk.h"
#include "host/platform/PlatformTestSupport.h"
#include "host/platform/VANTOGAMESDK.h"
#include "support/LogCapture.h"

namespace {

using host::VANTOGAMESDK;
using platformtest::Host;
using platformtest::Message;
using ::testing::ElementsAre;

// The activity as the Java bridge would show it: every call is recorded; a method answers
// with the bytes or text set for it, or throws when it is listed as failing.
class FakeActivity : public engine::JavaObject {
public:
    struct CallRecord {
        std::string method;
        engine::JavaArgs args;
    };
    std::vector<CallRecord> calls;
    std::map<std::string, std::vector<uint8_t>> bytes;
    std::map<std::string, std::string> texts;
    std::map<std::string, std::string> failing;

    void Call(const std::string& method, const engine::JavaArgs& args) override {
        Record(method, args);
    }
    std::optional<std::vector<uint8_t>> CallBytes(const std::string& method,
                                                  const engine::JavaArgs& args) override {
        Record(method, args);
        auto it = bytes.find(method);
        if (it == bytes.end()) return std::nullopt;
        return it->second;
    }
    std::optional<std::string> CallString(const std::string& method,
                                          const engine::JavaArgs& args) override {
        Record(method, args);
        auto it = texts.find(method);
        if (it == texts.end()) return std::nullopt;
        return it->second;
    }

private:
    void Record(const std::string& method, const engine::JavaArgs& args) {
        calls.push_back({method, args});
        auto it = failing.find(method);
        if (it != failing.end()) throw engine::JavaException(it->second);
    }
};

class FakeBridge : public engine::JavaBridge {
public:
    explicit FakeBridge(std::shared_ptr<FakeActivity> activity) : activity(std::move(activity)) {}
    std::shared_ptr<engine::JavaObject> GetStaticObject(const std::string& className,
                                                        const std::string& field) override {
        asked.push_back(className + "." + field);
        return activity;
    }
    std::shared_ptr<FakeActivity> activity;
    std::vector<std::string> asked;
};

// Installs the fake Java layer for the test's lifetime.
struct WithJavaBridge {
    std::shared_ptr<FakeActivity> activity = std::make_shared<FakeActivity>();
    std::shared_ptr<FakeBridge> bridge = std::make_shared<FakeBridge>(activity);
    WithJavaBridge() { engine::JavaBridge::SetCurrent(bridge); }
    ~WithJavaBridge() { engine::JavaBridge::SetCurrent(nullptr); }
};

TEST(SdkBridge, MessagesReachScriptsSplitAtTheirBars) {
    Host host;
    VANTOGAMESDK* sdk = VANTOGAMESDK::GetInstance();
    for (const char* param : {"LOGIN|uid=7", "PAY|first|second|third", "CLOUD_NET_FAILED", "EMPTY|",
                              "|lonely", "TRAIL|x|"})
        sdk->OnMessage(param);
    EXPECT_THAT(host.Messages(), ElementsAre(Message{"LOGIN", "uid=7"}, Message{"PAY", "first"},
                                             Message{"CLOUD_NET_FAILED", ""}, Message{"EMPTY", ""},
                                             Message{"", "lonely"}, Message{"TRAIL", "x"}));
}

TEST(SdkBridge, MessagesAreLoggedExceptThoseCarryingThePassword) {
    Host host;
    host::GameConst::LogState = true;
    testsupport::LogCapture log;
    VANTOGAMESDK* sdk = VANTOGAMESDK::GetInstance();
    sdk->OnMessage("LOGIN|uid=7");
    sdk->OnMessage("CLOUD_LOGIN_SUCCEED|{}#a@b.c#hunter2");
    sdk->OnMessage("CLOUD_REG_SUCCEED|{}#hunter2");
    EXPECT_TRUE(log.Has("SDK Message: LOGIN|uid=7"));
    for (const auto& line : log.lines) EXPECT_EQ(line.second.find("hunter2"), std::string::npos);
    EXPECT_EQ(host.Messages().size(), 3u);
}

TEST(SdkBridge, AFailingScriptHandlerIsLoggedNotThrown) {
    Host host;
    host::Util::LuaState()->DoString("function sdkmgr.message() error('boom') end", "t.lua");
    testsupport::LogCapture log;
    EXPECT_NO_THROW(VANTOGAMESDK::GetInstance()->OnMessage("KEY|v"));
    EXPECT_FALSE(log.Texts(engine::LogLevel::Error).empty());
}

TEST(SdkBridge, OneInstanceOnOneSurvivingObject) {
    Host host;
    VANTOGAMESDK* first = VANTOGAMESDK::GetInstance();
    EXPECT_EQ(VANTOGAMESDK::GetInstance(), first);
    int named = 0;
    for (const auto& root : host.engine.Roots()) named += root->GetName() == "VANTOGAMESDK";
    EXPECT_EQ(named, 1);
    EXPECT_TRUE(first->GetNode()->GetDontDestroyOnLoad());
    EXPECT_NE(dynamic_cast<host::Defaultvantosdk*>(first->sdkplugins.get()), nullptr);
}

TEST(SdkBridge, ScriptsReachTheBridge) {
    Host host;
    host::Util::LuaState()->DoString(R"(
        local sdk = VANTOGAMESDK.GetInstance()
        assert(sdk == VANTOGAMESDK.GetInstance())
        sdk:OnMessage("FROM_SCRIPT|ok")
        assert(sdk:LoadAsset("/no/such/file") == nil)
        assert(sdk:LoadAssetText("/no/such/file") == "")
        sdk:Login(1) sdk:Logout() sdk:Purchase("{}") sdk:Upload("{}", 2) sdk:InitSDK()
    )",
                                     "t.lua");
    // The default layer ignores the account and store calls: only the script's own message.
    EXPECT_THAT(host.Messages(), ElementsAre(Message{"FROM_SCRIPT", "ok"}));
}

TEST(SdkBridge, BackKeyCallsExitOncePerPress) {
    Host host;
    WithJavaBridge java;
    VANTOGAMESDK::GetInstance();
    auto exits = [&] {
        int n = 0;
        for (const auto& c : java.activity->calls) n += c.method == "exit";
        return n;
    };
    using engine::Keyboard;
    using engine::KeyCode;
    Keyboard::Press(KeyCode::Escape);
    for (int i = 0; i < 5; ++i) {
        host.engine.Step(1.0f / 30);
        Keyboard::Press(KeyCode::Escape);  // held: the system repeats the key
    }
    EXPECT_EQ(exits(), 1);
    Keyboard::Release(KeyCode::Escape);
    host.engine.Step(1.0f / 30);
    Keyboard::Press(KeyCode::Escape);
    host.engine.Step(1.0f / 30);
    Keyboard::Release(KeyCode::Escape);
    host.engine.Step(1.0f / 30);
    EXPECT_EQ(exits(), 2);
    for (const auto& c : java.activity->calls) EXPECT_TRUE(c.args.empty());
}

TEST(SdkBridge, DefaultLayerReadsFilesCopiesTextAndNamesTheDevice) {
    Host host;
    platformtest::fs::path file = host.data / "asset.bin";
    std::ofstream(file, std::ios::binary) << std::string("ab\0c", 4);
    VANTOGAMESDK* sdk = VANTOGAMESDK::GetInstance();
    EXPECT_EQ(sdk->LoadAsset(file.string()), (std::vector<uint8_t>{'a', 'b', 0, 'c'}));
    EXPECT_EQ(sdk->LoadAssetText(file.string()), std::string("ab\0c", 4));
    EXPECT_EQ(sdk->LoadAsset(host.data.string()), std::nullopt);  // a folder is no file

    sdk->CopyText("copied text");
    if (!host::Clipboard::IsSystem()) EXPECT_EQ(host::Clipboard::GetText(), "copied text");

    EXPECT_EQ(sdk->GetDeviceId(), host::NetGameMgr::GetMacAddress());
    host::Defaultvantosdk layer;
    layer.Initialize();
    // A method without an entry, or asked for the wrong type, gives null.
    EXPECT_EQ(layer.Call<std::string>("gamelogin", {1}), std::nullopt);
    EXPECT_EQ(layer.Call<std::vector<uint8_t>>("getdeviceId", {}), std::nullopt);
}

TEST(SdkBridge, DeviceLayerCallsTheActivityByName) {
    Host host;
    WithJavaBridge java;
    java.activity->texts["getdeviceId"] = "device-42";
    VANTOGAMESDK* sdk = VANTOGAMESDK::GetInstance();
    ASSERT_NE(dynamic_cast<host::Androidvantosdk*>(sdk->sdkplugins.get()), nullptr);
    EXPECT_THAT(java.bridge->asked,
                ElementsAre(std::string(host::Androidvantosdk::kPlayerClass) + ".currentActivity"));

    sdk->Login(3);
    sdk->Upload("{\"a\":1}", -7);
    sdk->Facebookbind();
    sdk->Googlebind();
    sdk->Gamedata("{}");
    sdk->ShowAIHelp();
    sdk->CopyText("x");
    EXPECT_EQ(sdk->GetDeviceId(), "device-42");
    std::vector<std::string> methods;
    for (const auto& c : java.activity->calls) methods.push_back(c.method);
    EXPECT_THAT(methods, ElementsAre("gamelogin", "gameupload", "gamefbbind", "gamegooglebind",
                                     "gamedata", "gameshowaihelp", "copyText", "getdeviceId"));
    EXPECT_EQ(java.activity->calls[0].args, (engine::JavaArgs{int32_t{3}}));
    EXPECT_EQ(java.activity->calls[1].args, (engine::JavaArgs{std::string("{\"a\":1}"), -7}));
}

TEST(SdkBridge, NativeAnswersArriveOnTheMainThreadInOrder) {
    Host host;
    WithJavaBridge java;
    VANTOGAMESDK::GetInstance();
    std::thread native([] {
        engine::JavaBridge::SendMessage("VANTOGAMESDK", "OnMessage", "GAME_LOGIN_SUCCEED|uid=7");
        engine::JavaBridge::SendMessage("VANTOGAMESDK", "OnMessage", "GAME_PAY_FAILED");
        engine::JavaBridge::SendMessage("NOBODY", "OnMessage", "LOST|x");
    });
    native.join();
    EXPECT_TRUE(host.Messages().empty());
    testsupport::LogCapture log;
    host.engine.Step(1.0f / 30);
    EXPECT_THAT(host.Messages(), ElementsAre(Message{"GAME_LOGIN_SUCCEED", "uid=7"},
                                             Message{"GAME_PAY_FAILED", ""}));
    EXPECT_EQ(log.Texts(engine::LogLevel::Warning).size(), 1u);
}

TEST(SdkBridge, DeviceLayerAsksForAssetsBelowTheStreamingFolder) {
    Host host;
    WithJavaBridge java;
    java.activity->bytes["loadAsset"] = {'o', 'k'};
    host::Androidvantosdk layer;
    layer.Initialize();
    const std::string& stream = host::Androidvantosdk::STREAM_PATH();

    EXPECT_EQ(layer.Call<std::vector<uint8_t>>("loadAsset", {stream + "ui/atlas.u3dres"}),
              (std::vector<uint8_t>{'o', 'k'}));
    layer.Call<std::vector<uint8_t>>("loadAsset", {"/elsewhere/file.bin"});
    // Only "loadAsset" is rewritten.
    layer.Call<std::string>("getdeviceId", {stream + "x"});
    ASSERT_EQ(java.activity->calls.size(), 3u);
    EXPECT_EQ(java.activity->calls[0].args, (engine::JavaArgs{std::string("ui/atlas.u3dres")}));
    EXPECT_EQ(java.activity->calls[1].args, (engine::JavaArgs{std::string("/elsewhere/file.bin")}));
    EXPECT_EQ(java.activity->calls[2].args, (engine::JavaArgs{stream + "x"}));
}

TEST(SdkBridge, DeviceLayerLogsAThrowingCallAndGivesNull) {
    Host host;
    WithJavaBridge java;
    java.activity->failing["loadAsset"] = "java.io.FileNotFoundException: ui.u3dres";
    java.activity->failing["gamelogin"] = "NoSuchMethodError";
    testsupport::LogCapture log;
    VANTOGAMESDK* sdk = VANTOGAMESDK::GetInstance();
    EXPECT_EQ(sdk->LoadAsset("ui.u3dres"), std::nullopt);
    EXPECT_EQ(sdk->LoadAssetText("ui.u3dres"), "");
    sdk->Login(1);
    EXPECT_TRUE(log.Has("Call Native Failed: loadAsset\njava.io.FileNotFoundException: ui.u3dres"));
    EXPECT_TRUE(log.Has("Call Native Failed: gamelogin\nNoSuchMethodError"));
    EXPECT_TRUE(host.Messages().empty());
}

TEST(SdkBridge, DeviceLayerWithoutActivityFailsEachCallQuietly) {
    Host host;
    WithJavaBridge java;
    java.bridge->activity = nullptr;
    testsupport::LogCapture log;
    host::Androidvantosdk layer;
    layer.Initialize();
    layer.Call("gamelogout", {});
    EXPECT_EQ(layer.Call<std::string>("getdeviceId", {}), std::nullopt);
    EXPECT_TRUE(log.Has("Call Native Failed: gamelogout\nthere is no current activity"));
}

}  // namespace
