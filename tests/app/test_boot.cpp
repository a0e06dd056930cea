/*
 * Tests the host's start-up in two ways: some tests boot a session inside the test process and
 * inspect the nodes, managers and mediators it leaves, others run the host executable and judge it
 * by exit status and printed text. The in-process tests go through the facade singleton, so the
 * facade is reset around them and managers are looked up through it. Time passes there when a test
 * steps the engine by hand, so a check on work done during a frame has to follow a Step call.
 * Notifications, by contrast, are checked straight after they are sent. The command-line tests
 * that need files build them in temp folders carrying the process id and delete them afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "UpdateFixture.h"
#include "app/ContentPacker.h"
#include "app/HostSession.h"
#include "app/StaticServer.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/BundleWriter.h"
#include "engine/core/Engine.h"
#include "host/core/AppFacade.h"
#include "host/core/GameConst.h"
#include "host/core/LangGameMgr.h"
#include "host/core/Notice.h"
#include "host/media/AudioGameMgr.h"
#include "host/net/NetGameMgr.h"
#include "host/platform/TDGameSdk.h"
#include "host/resources/AssetGameMgr.h"
#include "host/script/LuaGameMgr.h"
#include "host/startup/MainGameMgr.h"
#include "host/startup/MgrUtil.h"
#include "host/startup/PreloadMediator.h"
#include "host/startup/PreloadViewData.h"
#include "host/ui/DepthGameMgr.h"
#include "host/ui/PreloadView.h"
#include "host/util/Util.h"
#include "support/RunCommand.h"

namespace {

using host::AppFacade;

// Names come out in the order the node holds its components, so comparing the result also checks
// the order in which they were added. A component marked destroyed is left out even while the node
// still lists it.
std::vector<std::string> ComponentNames(const engine::Node& node) {
    std::vector<std::string> names;
    for (const auto& c : node.Components())
        if (!c->IsDestroyed()) names.push_back(c->GetType().name);
    return names;
}

// Walks each root's tree depth first and counts exact name matches, giving 0 when there are none.
// A destroyed node is skipped together with its whole subtree, so its children do not count even
// if they carry no mark of their own.
int CountNamed(const engine::Engine& engine, const std::string& name) {
    int count = 0;
    // A std::function gives the lambda a declared name it can call itself by; with auto, the
    // variable could not be used inside its own initialiser.
    std::function<void(const engine::Node&)> walk = [&](const engine::Node& n) {
        if (n.IsDestroyed()) return;
        if (n.GetName() == name) ++count;
        for (const auto& c : n.Children()) walk(*c);
    };
    for (const auto& r : engine.Roots()) walk(*r);
    return count;
}

// Each test starts from a freshly booted session that has already run two frames, so managers and
// the loading screen exist when the test body begins. No version update or "Startup" pass has run
// by then.
class BootTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both resets come before the session is made, so the boot registers on a new facade and
        // sets game constants that no earlier test in this process has touched.
        engine::mvc::Facade::ResetInstance();
        host::GameConst::ResetForTests();
        // Process id plus test name keeps tests running at the same time, in one process or
        // several, out of each other's data. The remove_all below covers a folder left behind by a
        // run that ended before its teardown.
        data_ = std::filesystem::temp_directory_path() /
                ("gh-boot-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(data_);
        app::HostSession::Options options;
        options.package = std::filesystem::path(GH_FIXTURES) / "package";
        options.data = data_;
        session_ = std::make_unique<app::HostSession>(options);
        session_->Boot();
        Engine().Step(1.0f / 30);  // Main boots in the first frame's start phase
        Engine().Step(1.0f / 30);  // what the boot created starts in the next
    }
    void TearDown() override {
        // The session goes first, while the facade its managers were registered with still exists.
        // The data folder goes last, when no session is running on it.
        session_.reset();
        engine::mvc::Facade::ResetInstance();
        std::filesystem::remove_all(data_);
    }
    engine::Engine& Engine() { return session_->GetEngine(); }
    // Asks the facade on each call and keeps nothing, so a test can hold an earlier result and
    // compare it with the root found after a scene reload.
    engine::Node* Root() { return AppFacade::Instance()->MainObject(); }
    // Reaches the view through its registered mediator, so null means either no mediator or a
    // mediator without a view. The pointer is borrowed: a start-up pass or a scene reload removes
    // the view, and a pointer taken before that must not be used after it.
    host::PreloadView* LoadingScreen() {
        auto mediator = AppFacade::Instance()->RetrieveMediatorAs<host::PreloadMediator>(
            host::PreloadMediator::NAME);
        return mediator ? mediator->View() : nullptr;
    }

    std::filesystem::path data_;
    // Owns the engine that Engine() refers to, so references and node pointers taken in a test end
    // with the reset in TearDown.
    std::unique_ptr<app::HostSession> session_;
};

// The component list is compared as a whole, so an extra, missing or reordered manager fails the
// test. Adding a manager to the boot means adding its name here at the right position, and in the
// command-line test that searches for the same sequence.
TEST_F(BootTest, BootRegistersEveryManagerOnTheRootInOrderAndShowsTheLoadingScreen) {
    ASSERT_NE(Root(), nullptr);
    EXPECT_EQ(Root()->GetName(), "GameManager");
    // The audio manager's start hook adds its music channel beside the managers.
    EXPECT_EQ(ComponentNames(*Root()),
              (std::vector<std::string>{"Main", "DepthGameMgr", "LangGameMgr", "AssetGameMgr",
                                        "LuaGameMgr", "AudioGameMgr", "TimerGameMgr", "NetGameMgr",
                                        "ThreadGameMgr", "PoolGameMgr", "MainGameMgr",
                                        "AudioSource"}));
    EXPECT_EQ(Engine().targetFrameRate, 30);
    EXPECT_EQ(Engine().sleepTimeout, engine::Engine::kSleepNever);
    EXPECT_FALSE(Engine().multiTouchEnabled);
    EXPECT_TRUE(host::TDGameSdk::IsStarted());
    EXPECT_EQ(host::TDGameSdk::Channel(), "dro_and");
    EXPECT_EQ(host::GameConst::Identifier, "com.kelv.db");

    auto* depth = AppFacade::Instance()->GetManager<host::DepthGameMgr>();
    ASSERT_NE(depth, nullptr);
    EXPECT_TRUE(depth->isInit) << "Splash initialises the UI layer manager at once";
    ASSERT_NE(depth->GetUIRoot(), nullptr);
    EXPECT_EQ(depth->GetUIGuide(), depth->GetUIRoot()->Find("UIGuide"));
    EXPECT_NE(depth->GetNative(), nullptr);
    // The shortcut and the facade lookup have to yield the same object, not two managers of one
    // type.
    EXPECT_EQ(host::MgrUtil::GetDepthGameMgr(), depth);
    // Types are compared by address: a class name resolves to the one static type object of that
    // class, and an unknown name gives null instead of an error.
    EXPECT_EQ(host::MgrUtil::GetType("PreloadView"), &host::PreloadView::StaticType());
    EXPECT_EQ(host::MgrUtil::GetType("NoSuchClass"), nullptr);
    EXPECT_FALSE(AppFacade::Instance()->GetManager<host::MainGameMgr>()->isInit)
        << "Preload creates managers without initialising them";

    host::PreloadView* view = LoadingScreen();
    ASSERT_NE(view, nullptr);
    // The view hangs under the UI root, and its node name ends in "(Clone)". Later tests count
    // loading screens by that full name.
    EXPECT_EQ(view->GetNode()->GetParent(), depth->GetUIRoot());
    EXPECT_EQ(view->GetNode()->GetName(), "PreloadView(Clone)");
}

// Uses no fixture, so no session exists and the facade has no root to hold managers. The reset at
// the start drops what an earlier test may have left, and the one at the end drops the instance
// these lookups created.
TEST(BootRegistry, ShortcutsAreNullBeforeTheBoot) {
    engine::mvc::Facade::ResetInstance();
    EXPECT_EQ(host::MgrUtil::GetMainGameMgr(), nullptr);
    EXPECT_EQ(AppFacade::Instance()->GetManager<host::NetGameMgr>(), nullptr);
    engine::mvc::Facade::ResetInstance();
}

TEST_F(BootTest, RegistryAddsOnceAndForgetsRemovedManagers) {
    AppFacade* facade = AppFacade::Instance();
    auto* timer = facade->GetManager<host::AssetGameMgr>();
    EXPECT_EQ(facade->AddManager<host::AssetGameMgr>(), timer) << "a second add returns the same";
    EXPECT_EQ(Root()->GetComponents<host::AssetGameMgr>().size(), 1u);

    facade->RemoveManager<host::AssetGameMgr>();
    EXPECT_EQ(facade->GetManager<host::AssetGameMgr>(), nullptr);
    facade->RemoveManager<host::AssetGameMgr>();  // unregistered: nothing changes
    // A frame passes between the removal and the new add, so the count of 1 at the end is taken
    // when the removed component has had a frame to leave the root.
    Engine().Step(1.0f / 30);
    auto* fresh = facade->AddManager<host::AssetGameMgr>();
    EXPECT_NE(fresh, nullptr);
    EXPECT_EQ(facade->GetManager<host::AssetGameMgr>(), fresh);
    EXPECT_EQ(Root()->GetComponents<host::AssetGameMgr>().size(), 1u);
}

TEST_F(BootTest, ReloadingTheFirstSceneKeepsTheOneRootAndMakesNothingTwice) {
    AppFacade* facade = AppFacade::Instance();
    // These pointers are taken before the reload so that the checks can compare identity: an equal
    // but newly created root or manager would still fail.
    engine::Node* root = Root();
    auto* main = facade->GetManager<host::MainGameMgr>();
    Engine().targetFrameRate = 45;  // a boot setting applied again would put back 30
    Engine().LoadScene(0);
    // Three frames give the loaded scene time to start and its surplus root time to be destroyed
    // before nodes are counted.
    for (int i = 0; i < 3; ++i) Engine().Step(1.0f / 30);

    EXPECT_EQ(AppFacade::Instance(), facade);
    EXPECT_EQ(Root(), root);
    EXPECT_EQ(facade->GetManager<host::MainGameMgr>(), main);
    EXPECT_EQ(CountNamed(Engine(), "GameManager"), 1) << "the new scene's root destroyed itself";
    EXPECT_EQ(CountNamed(Engine(), "UIRoot"), 1);
    EXPECT_EQ(CountNamed(Engine(), "PreloadView(Clone)"), 0)
        << "the old loading screen went with the old UI root; no new one came";
    EXPECT_EQ(Root()->GetComponents<host::MainGameMgr>().size(), 1u);
    EXPECT_EQ(Engine().targetFrameRate, 45);
}

// The cases cover the display rule for progress. 0.25 reads "25%" with the slider at 0.25, a
// negative value shows the bare label with the slider at 0, and 1.7 is capped to "100%" and 1.0.
TEST_F(BootTest, ProgressNotificationsDriveTheLoadingScreen) {
    host::PreloadView* view = LoadingScreen();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->mText, nullptr);
    ASSERT_NE(view->mSlider, nullptr);
    ASSERT_NE(view->czi, nullptr);
    auto* main = AppFacade::Instance()->GetManager<host::MainGameMgr>();
    struct Case {
        const char* notice;
        float progress;
        std::string text;
        float slider;
    } cases[] = {
        {host::Notice::UPDATE_PROGRESS, 0.25f, "Loading... 25%", 0.25f},
        {host::Notice::UPDATE_PROGRESS, -1.0f, "Loading", 0.0f},
        {host::Notice::UPDATE_FINISH, 0.5f, "Loading... 50%", 0.5f},
        {host::Notice::UPDATE_PROGRESS, 1.7f, "Loading... 100%", 1.0f},
    };
    for (const auto& c : cases) {
        // Wrapping one side in std::string compares the text; two plain character pointers would
        // compare addresses. Progress cases go through the manager's own method, while the finish
        // case builds the view data by hand, and both must lead to the same display.
        if (std::string(c.notice) == host::Notice::UPDATE_PROGRESS) {
            main->UpdateProgress("Loading", c.progress);
        } else {
            auto model = std::make_shared<host::PreloadViewData>();
            model->label = "Loading";
            model->progress = c.progress;
            AppFacade::Instance()->SendNotification(c.notice, model);
        }
        // No frame is stepped first: the mediator has to update the view before the sending call
        // returns.
        EXPECT_EQ(view->mText->GetText(), c.text) << c.notice << " " << c.progress;
        EXPECT_FLOAT_EQ(view->mSlider->GetValue(), c.slider) << c.notice << " " << c.progress;
    }
    view->Loading(false);
    EXPECT_FALSE(view->mSlider->GetNode()->GetActiveSelf());
    EXPECT_FALSE(view->czi->GetActiveSelf());
}

TEST_F(BootTest, EachStartupInitialisesTheFiveManagersAndRemovesThatPassLoadingScreen) {
    AppFacade* facade = AppFacade::Instance();
    // Looks the managers up again on each call, so the same lambda serves before and after the
    // start-up. The Lua manager is asked whether it is running, the other four for their init
    // flag.
    auto initialised = [&] {
        return std::vector<bool>{facade->GetManager<host::LangGameMgr>()->isInit,
                                 facade->GetManager<host::AssetGameMgr>()->isInit,
                                 facade->GetManager<host::LuaGameMgr>()->IsRunning(),
                                 facade->GetManager<host::NetGameMgr>()->isInit,
                                 facade->GetManager<host::AudioGameMgr>()->isInit};
    };
    EXPECT_EQ(initialised(), std::vector<bool>(5, false));
    // The cache as a first start leaves it: what the pack step ships in the package.
    std::filesystem::path packed = data_ / "packed";
    app::ContentPacker::Options pack;
    pack.source = std::filesystem::path(GH_FIXTURES) / "content";
    pack.out = packed;
    app::ContentPacker(pack).Run();
    // The cache is filled by hand because the test enters the flow at UpdateVersionFinish. Each
    // entry of ResFiles lands directly in the cache folder under its own file name.
    std::filesystem::create_directories(host::GameConst::CachePath());
    for (const auto& entry :
         std::filesystem::directory_iterator(packed / "package" / "assets" / "ResFiles"))
        std::filesystem::copy(entry.path(), host::GameConst::CachePath() / entry.path().filename());
    // This call starts the pass, and the single frame after it must be enough to initialise all
    // five managers and take the loading screen and its mediator away.
    facade->GetManager<host::MainGameMgr>()->UpdateVersionFinish();
    Engine().Step(1.0f / 30);
    EXPECT_EQ(initialised(), std::vector<bool>(5, true));
    EXPECT_FALSE(facade->HasMediator(host::PreloadMediator::NAME));
    EXPECT_EQ(CountNamed(Engine(), "PreloadView(Clone)"), 0);

    // A second pass, as after a restart: a new loading screen, then "Startup" again.
    auto* depth = facade->GetManager<host::DepthGameMgr>();
    // Show creates the view under the UI root, and registering its mediator under the usual name
    // is what lets the next pass find and remove it.
    facade->RegisterMediator(
        std::make_shared<host::PreloadMediator>(host::PreloadView::Show(depth->GetUIRoot())));
    // The other managers still report true from the first pass and would show nothing new.
    // Clearing this flag makes the later check depend on the second "Startup" having initialised
    // the manager again.
    facade->GetManager<host::LangGameMgr>()->isInit = false;
    EXPECT_EQ(CountNamed(Engine(), "PreloadView(Clone)"), 1);
    facade->SendNotification(host::Notice::STARTUP);
    Engine().Step(1.0f / 30);
    EXPECT_TRUE(facade->GetManager<host::LangGameMgr>()->isInit);
    EXPECT_EQ(CountNamed(Engine(), "PreloadView(Clone)"), 0);
    EXPECT_FALSE(facade->HasMediator(host::PreloadMediator::NAME));
}

TEST(BootCommandLine, RunBootsTheTestPackageHeadless) {
    auto data = std::filesystem::temp_directory_path() / ("gh-run-" + std::to_string(::getpid()));
    // Starts at a value the checks reject, so a status that was not filled in cannot pass for
    // success.
    int status = -1;
    std::string out =
        testsupport::RunCommand(std::string(GH_GAMEHOST_EXE) + " run --package " + GH_FIXTURES +
                                    "/package --data " + data.string() + " --frames 5 --print-tree",
                                &status);
    std::filesystem::remove_all(data);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(
        out.find("GameManager: Main, DepthGameMgr, LangGameMgr, AssetGameMgr, LuaGameMgr, "
                 "AudioGameMgr, TimerGameMgr, NetGameMgr, ThreadGameMgr, PoolGameMgr, MainGameMgr"),
        std::string::npos)
        << out;
    EXPECT_NE(out.find("PreloadView(Clone)"), std::string::npos) << out;
    // The start-up flow creates the SDK bridge on its own surviving object.
    EXPECT_NE(out.find("\nVANTOGAMESDK: VANTOGAMESDK"), std::string::npos) << out;
}

// The environment text is put straight in front of the executable's path, so it has to end with a
// space, as in "LD_DEBUG=files ". The shell then sets the variable for that one command and not
// for the test process.
std::string RunGamehost(const std::string& arguments, int* status,
                        const std::string& environment = "") {
    return testsupport::RunCommand(environment + GH_GAMEHOST_EXE + " " + arguments, status);
}

// Every start pays for loading the libraries it links; a headless run has no use for the window,
// the sound card or the decoders, so it must not load them. The loader's own report says which
// objects a run opened, and `--version`, which asks those libraries for their versions, shows
// that the report would name them.
TEST(BootCommandLine, AHeadlessRunLoadsNoWindowSoundOrDecodingLibrary) {
    auto data = std::filesystem::temp_directory_path() / ("gh-lazy-" + std::to_string(::getpid()));
    int status = -1;
    std::string headless = RunGamehost("run --package " + std::string(GH_FIXTURES) +
                                           "/package --data " + data.string() + " --frames 5",
                                       &status, "LD_DEBUG=files ");
    std::filesystem::remove_all(data);
    ASSERT_EQ(status, 0) << headless;
    std::string version = RunGamehost("--version", &status, "LD_DEBUG=files ");
    ASSERT_EQ(status, 0) << version;
    // The names stop before any version suffix, so a match does not depend on which release is
    // installed.
    for (const char* library : {"file=libSDL2", "file=libavcodec", "file=libavformat",
                                "file=libswscale", "file=libswresample"}) {
        SCOPED_TRACE(library);
        EXPECT_EQ(headless.find(library), std::string::npos);
        EXPECT_NE(version.find(library), std::string::npos);
    }
}

// A package is a folder or a zip of one; package mode reads bundles and loose tables from
// either alike.
TEST(BootCommandLine, APackagedGameStartsItsScriptsFromThePackage) {
    auto dir =
        std::filesystem::temp_directory_path() / ("gh-scripts-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // A main that fails half-way: the host logs where and goes on running its frames.
    std::filesystem::copy(std::filesystem::path(GH_FIXTURES) / "content", dir / "src",
                          std::filesystem::copy_options::recursive);
    std::ofstream(dir / "src" / "lua" / "main.lua")
        << "function main()\n  print('main ran ' .. require('configtable.item')[1].name)\n"
           "  local t = nil\n  print(t.field)\nend\n";
    // Package mode: the configuration says the game runs from what the package ships.
    std::ofstream(dir / "src" / "config.txt") << "GameVersion@0\n";
    int status = -1;
    std::string out =
        RunGamehost("pack " + (dir / "src").string() + " --out " + (dir / "out").string(), &status);
    ASSERT_EQ(status, 0) << out;
    // Port 0 asks the system for a free port, so the address is known once Start has returned.
    // Hence the order: start, read BaseUrl, then point the package at it.
    app::StaticServer server(dir / "out" / "server");
    server.Start("127.0.0.1", 0);
    updatetest::PointAt(dir / "out" / "package", server.BaseUrl());
    // Zipping from inside the folder puts entries at the archive's root instead of under
    // "package/". It comes after PointAt so that the folder and the zip carry the same server
    // address.
    out = testsupport::RunCommand(
        "cd " + (dir / "out" / "package").string() + " && zip -qr ../package.zip .", &status);
    ASSERT_EQ(status, 0) << out;
    for (const char* package : {"package", "package.zip"}) {
        SCOPED_TRACE(package);
        // Each form starts with no data folder, so the zip run cannot succeed on files that the
        // folder run left behind.
        std::filesystem::remove_all(dir / "data");
        out = RunGamehost("run --package " + (dir / "out" / package).string() + " --data " +
                              (dir / "data").string() + " --exit-after-startup 0.2 --timeout 30",
                          &status);
        // Status 0 is expected although main raises an error: a failing script is reported in the
        // output and does not fail the run.
        EXPECT_EQ(status, 0) << out;
        EXPECT_NE(out.find("main ran Sword"), std::string::npos) << out;
        EXPECT_NE(out.find("main.lua:4: attempt to index local 't' (a nil value)"),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("stack traceback:"), std::string::npos) << out;
    }
    server.Stop();
    std::filesystem::remove_all(dir);
}

TEST(BootCommandLine, AStartWhoseManagersCannotInitialiseFailsWithItsReason) {
    auto dir =
        std::filesystem::temp_directory_path() / ("gh-nostart-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::copy(std::filesystem::path(GH_FIXTURES) / "content", dir / "src",
                          std::filesystem::copy_options::recursive);
    std::ofstream(dir / "src" / "config.txt") << "GameVersion@0\n";
    int status = -1;
    std::string out =
        RunGamehost("pack " + (dir / "src").string() + " --out " + (dir / "out").string(), &status);
    ASSERT_EQ(status, 0) << out;
    // The file is removed after packing, so the pack step succeeds and the missing index is first
    // met by the start-up itself.
    std::filesystem::remove(dir / "out" / "package" / "assets" / "ResFiles" / "index.u3dres");
    app::StaticServer server(dir / "out" / "server");
    server.Start("127.0.0.1", 0);
    updatetest::PointAt(dir / "out" / "package", server.BaseUrl());
    out = RunGamehost("run --package " + (dir / "out" / "package").string() + " --data " +
                          (dir / "data").string() + " --exit-after-startup 0 --timeout 30",
                      &status);
    server.Stop();
    std::filesystem::remove_all(dir);
    // A start-up that fails with a reason exits with 4, distinct from the 1 and 2 used for bad
    // input and from the 3 expected when the settings file is missing.
    EXPECT_EQ(status, 4) << out;
    EXPECT_NE(out.find("gamehost: the start-up failed: "), std::string::npos) << out;
    EXPECT_NE(out.find("index.u3dres"), std::string::npos) << out;
}

TEST(BootCommandLine, AnUnreadableSettingsFileIsLoggedWhileLoggingIsStillOff) {
    auto dir =
        std::filesystem::temp_directory_path() / ("gh-nosetting-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::copy(std::filesystem::path(GH_FIXTURES) / "package", dir / "package",
                          std::filesystem::copy_options::recursive);
    // Works on a copy of the fixture package, since deleting the settings file from the shared one
    // would break the other tests.
    std::filesystem::remove(dir / "package" / "assets" / "GameSetting.xml");
    int status = -1;
    std::string out = RunGamehost("run --package " + (dir / "package").string() + " --data " +
                                      (dir / "data").string() +
                                      " --exit-after-startup 0 --timeout 1 --uncapped",
                                  &status);
    std::filesystem::remove_all(dir);
    EXPECT_EQ(status, 3) << out;
    EXPECT_NE(out.find("Failed to Load gameconfig Xml: "), std::string::npos) << out;
}

// The demo is run without a package or data argument. Each text looked for comes from a different
// part of it: script, delayed call, file extraction, network and bundle update. Their order in the
// output is not checked.
TEST(BootCommandLine, TheDemoSaysHelloFromLua) {
    int status = -1;
    std::string out = RunGamehost("demo", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("hello from Lua"), std::string::npos) << out;
    EXPECT_NE(out.find("one second later"), std::string::npos) << out;
    EXPECT_NE(out.find("Extracting files"), std::string::npos) << out;
    EXPECT_NE(out.find("network demo: the server replied pong"), std::string::npos) << out;
    EXPECT_NE(out.find("the bundle says: Hello from the demo's first bundle. (updated from the "
                       "resource server)"),
              std::string::npos)
        << "the second start downloads the changed bundle\n"
        << out;
}

// The table fixes a rule for exit codes: 2 when the arguments themselves are refused, 1 when they
// are well formed but name a path that cannot be used. The rows with "--package x" expect 2, so a
// bad option is reported ahead of the package.
TEST(BootCommandLine, BadInputNamesWhatIsWrong) {
    struct Case {
        std::string args;
        int status;
        std::string message;
    } cases[] = {
        {"run", 2, "run needs --package"},
        {"run --package /nonexistent/pkg", 1, "/nonexistent/pkg"},
        {"run --package x --frames 0", 2, "--frames takes a positive whole number"},
        {"bogus", 2, "unknown command 'bogus'"},
        {"run --package x --timeout 5", 2, "--timeout and --uncapped go with --exit-after-startup"},
        {"run --package x --exit-after-startup soon", 2, "--exit-after-startup takes a number"},
        {"run --package x --exit-after-startup 1 --frames-after-startup 5", 2,
         "give --exit-after-startup or --frames-after-startup, not both"},
        {"run --package x --frames-after-startup -3", 2,
         "--frames-after-startup takes a positive whole number"},
        {"run --package " GH_FIXTURES "/package --frames 1 --input /nonexistent/session.txt", 1,
         "/nonexistent/session.txt"},
        {"serve", 2, "serve needs the folder"},
        {"serve /nonexistent/tree", 1, "cannot serve '/nonexistent/tree'"},
        {"serve . --port 70000", 2, "--port takes a number from 0 to 65535"},
    };
    for (const auto& c : cases) {
        // Error output is merged into the pipe, so a message is found whichever stream it was
        // written to.
        std::string command = std::string(GH_GAMEHOST_EXE) + " " + c.args + " 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        std::string out;
        char buf[4096];
        while (size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
        // pclose waits for the child and returns a wait status, not the exit code. On Linux an
        // exit with 2 arrives as 512, and WEXITSTATUS turns it back into 2.
        int status = ::pclose(pipe);
        EXPECT_EQ(WEXITSTATUS(status), c.status) << c.args << "\n" << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.args << "\n" << out;
    }
}

}  // namespace

namespace {

TEST_F(BootTest, ScriptMediatorsCommandsAndProxiesWorkThroughTheFacade) {
    auto* lua = AppFacade::Instance()->GetManager<host::LuaGameMgr>();
    ASSERT_NE(lua, nullptr);
    ASSERT_NE(lua->GetState(), nullptr);
    engine::lua::LuaState& state = *lua->GetState();
    // The watcher records name, content and kind of what it hears. A Lua table body is read
    // through item and a host object through label. Joining kind with ".." would raise an error on
    // nil, so a notice sent without a kind has to deliver an empty string. The last argument,
    // 'panel', is what RetrieveMediator hands back later.
    state.DoString(R"(
        heard = {}
        AppFacade.RegisterMediator('Watcher', {'UpdateProgress', 'Shop'}, function(name, body, kind)
            local what = type(body) == 'table' and body.item or (body and body.label) or tostring(body)
            heard[#heard + 1] = name .. ':' .. tostring(what) .. ':' .. kind
        end, 'panel')
        total = 0
        AppFacade.RegisterCommand('Buy', function(name, body) total = total + body.price end)
        AppFacade.RegisterProxy('Wallet', {gold = 30})
    )", "facade.lua");
    auto* main = AppFacade::Instance()->GetManager<host::MainGameMgr>();
    main->UpdateProgress("Checking", 0.5f);  // sent by host code
    // Three notices reach the watcher: Checking from the host, then sword and shield. The two
    // purchases add 12 and 3 to give 15, and the wallet holds 30, which makes the result end in
    // "15 30". The 'late' notice follows the removal, so the count stays at 3 and the wallet is
    // gone, giving "3false".
    state.DoString(R"(
        AppFacade.SendNotification('Shop', {item = 'sword'}, 'weapon')
        AppFacade.SendNotification('Buy', {price = 12})
        AppFacade.SendNotification('Buy', {price = 3})
        AppFacade.NotifyObservers('Shop', {item = 'shield'}, 'armour')
        result = table.concat(heard, ',') .. ' ' .. total .. ' ' .. AppFacade.RetrieveProxy('Wallet').gold
        has = tostring(AppFacade.HasMediator('Watcher')) .. tostring(AppFacade.HasCommand('Buy'))
            .. tostring(AppFacade.HasProxy('Wallet')) .. AppFacade.RetrieveMediator('Watcher')
        AppFacade.RemoveCommand('Buy')
        removed = AppFacade.RemoveMediator('Watcher') and AppFacade.RemoveProxy('Wallet').gold
        AppFacade.SendNotification('Shop', {item = 'late'})
        after = #heard .. tostring(AppFacade.HasProxy('Wallet'))
    )", "facade.lua");
    // tostring turns numbers and strings alike into text, so one helper can fetch any of the
    // script's globals as a std::string.
    state.DoString("function __get(k) return tostring(_G[k]) end", "t.lua");
    auto get = [&](const char* k) { return host::Util::InvokeLuaFunction<std::string>("__get", k); };
    EXPECT_EQ(get("result"),
              "UpdateProgress:Checking:,Shop:sword:weapon,Shop:shield:armour 15 30");
    EXPECT_EQ(get("has"), "truetruetruepanel");
    EXPECT_EQ(get("removed"), "30");
    EXPECT_EQ(get("after"), "3false") << "a removed mediator hears nothing more";
}

TEST_F(BootTest, ClearingMemoryCollectsWhatScriptsLetGo) {
    auto* lua = AppFacade::Instance()->GetManager<host::LuaGameMgr>();
    // The table holds its values weakly, so nothing keeps held[1] alive. Automatic collection is
    // stopped around the call, which leaves ClearMemory as the one thing that can have emptied the
    // slot when the script's assert looks at it.
    lua->GetState()->DoString(R"(
        held = setmetatable({}, {__mode = 'v'})
        held[1] = {}
        collectgarbage('stop')
        Util.ClearMemory()
        collectgarbage('restart')
        assert(held[1] == nil, 'the script state was not collected')
    )", "memory.lua");
}

TEST_F(BootTest, AScriptsUpdateVersionFinishReachesTheLoadingScreen) {
    host::PreloadView* view = LoadingScreen();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->mText, nullptr);
    auto* lua = AppFacade::Instance()->GetManager<host::LuaGameMgr>();
    // The script builds the same view data type as host code and sends it under the notice's text
    // name. A progress of 1 gives "100%" by the same display rule. Storing data in the global keep
    // holds a script reference to it after the chunk ends.
    lua->GetState()->DoString(R"(
        local data = PreloadViewData.New()
        data.label = 'Scripts ready'
        data.progress = 1
        AppFacade.SendNotification('UpdateVersionFinish', data)
        keep = data
    )", "finish.lua");
    EXPECT_EQ(view->mText->GetText(), "Scripts ready... 100%");
    EXPECT_FLOAT_EQ(view->mSlider->GetValue(), 1.0f);
}

}  // namespace
