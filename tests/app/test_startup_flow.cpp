/*
 * Runs the host's start-up in process against a local server: extraction, version check, update,
 * repair and the add-on download. A test packs content into a package and a server tree, boots a
 * session on the package and steps engine frames until the main manager has sent a Startup. It
 * then judges the run by the recorded labels, the requests the server saw and the cache folder
 * compared with the packed lists. The facade and the host's configuration are process-wide, so
 * they are reset between sessions, while the data folder stays and makes a second boot act as a
 * later launch.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "UpdateFixture.h"
#include "app/HostSession.h"
#include "engine/core/TaskScheduler.h"
#include "engine/io/HttpClient.h"
#include "engine/io/Preferences.h"
#include "engine/mvc/Mediator.h"
#include "host/core/AppFacade.h"
#include "host/core/GameConfig.h"
#include "host/core/GameConst.h"
#include "host/core/Notice.h"
#include "host/script/LuaGameMgr.h"
#include "host/startup/MainGameMgr.h"
#include "host/startup/PreloadMediator.h"
#include "host/startup/PreloadViewData.h"
#include "host/startup/ThreadEvent.h"
#include "host/startup/ThreadGameMgr.h"
#include "host/ui/PreloadView.h"

namespace {

using namespace updatetest;
using host::AppFacade;

// Every label the loading screen is sent, each change once.
class LabelRecorder : public engine::mvc::Mediator {
public:
    LabelRecorder() : Mediator("LabelRecorder") {}
    std::vector<std::string> ListNotificationInterests() const override {
        return {host::Notice::UPDATE_PROGRESS};
    }
    // Ignores a notification whose body is of another type. Only neighbouring repeats are dropped:
    // A, A, B, A is recorded as A, B, A, so tests can compare the whole sequence whatever number
    // of progress notices each label came with.
    void HandleNotification(const engine::mvc::INotification& n) override {
        auto* data = n.GetBodyAs<std::shared_ptr<host::PreloadViewData>>();
        if (!data) return;
        if (labels.empty() || labels.back() != (*data)->label) labels.push_back((*data)->label);
        lastProgress = (*data)->progress;
    }
    // Matches by prefix because some labels go on with changing text, such as sizes after "Update
    // file: " or the reason after "Failed to extract files: ".
    bool Saw(const std::string& prefix) const {
        for (const auto& l : labels)
            if (l.starts_with(prefix)) return true;
        return false;
    }
    std::vector<std::string> labels;
    float lastProgress = 0;
};

// Fixture with one folder per test, named after the test. It holds the copied sources, the packed
// versions and the data folder that the sessions of that test share.
class StartupFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = TempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The server must run before anything is packed, since PackAs writes its address into the
        // package. Its root is where the version tagged "v1" will be packed, so only tests that
        // serve another version call SetRoot.
        server_ = std::make_unique<FaultServer>(dir_ / "v1" / "server");
        server_->Start();
    }
    void TearDown() override {
        // The session goes first so that the host is gone before the client and server it uses;
        // the folder they work in goes last.
        EndSession();
        // Closes the kept-alive connections, which the server would otherwise wait out.
        engine::HttpClient::Shutdown();
        server_.reset();
        fs::remove_all(dir_);
    }

    // Packs `source` as version `tag` and, for the first, points its package at the server.
    PackedGame PackAs(const fs::path& source, const std::string& tag) {
        PackedGame game = updatetest::Pack(source, dir_ / tag);
        PointAt(game.package, server_->BaseUrl());
        return game;
    }
    fs::path Content(const std::string& tag) { return CopyContent(dir_ / ("src-" + tag)); }

    // A fresh process, as far as the host's statics go; the data folder stays.
    void StartSession(const PackedGame& game) {
        // The old session must be destroyed before the statics it uses are reset, and the resets
        // must come before the new session is built, or it would start with values left by the
        // last one.
        EndSession();
        engine::mvc::Facade::ResetInstance();
        host::GameConst::ResetForTests();
        host::GameConfig::Clear();
        app::HostSession::Options options;
        options.package = game.package;
        options.data = dir_ / "data";
        session_ = std::make_unique<app::HostSession>(options);
        recorder_ = std::make_shared<LabelRecorder>();
        // Registered after the session exists but before Boot, so the recorder also gets the first
        // label. Keeping this apart from Boot also lets a test change preferences in between.
        AppFacade::Instance()->RegisterMediator(recorder_);
    }
    void Boot(const PackedGame& game) {
        StartSession(game);
        session_->Boot();
    }
    // Can be called with no session open. The recorder stays in its member, so its labels outlive
    // the session until the next StartSession replaces it.
    void EndSession() {
        session_.reset();
        engine::mvc::Facade::ResetInstance();
    }
    host::MainGameMgr* Main() { return AppFacade::Instance()->GetManager<host::MainGameMgr>(); }
    // Counts 0 while no manager is registered. A fresh boot waits for more than 0; a repair or
    // restart keeps the same manager, so those tests wait for more than 1.
    int Startups() { return Main() ? Main()->StartupsSent() : 0; }

    // Steps frames until `done` holds, or gives up after a few real seconds.
    bool StepUntil(const std::function<bool()>& done, double seconds = 20) {
        // The limit is in real time because the server and worker threads run in real time, while
        // each step advances the engine by a fixed 1/30 second. `done` is checked after a step, so
        // at least one frame runs. A condition that stays false simply runs frames for the given
        // time, which tests use to show that nothing happens.
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            session_->GetEngine().Step(1.0f / 30);
            if (done()) return true;
            // Gives the background threads a chance to run between frames.
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return false;
    }
    bool BootToStartup(const PackedGame& game) {
        Boot(game);
        return StepUntil([&] { return Startups() > 0; });
    }
    fs::path Cache() { return dir_ / "data" / "cache"; }
    // Checks the cache against the lists as packed, not the copies in the cache, which may be
    // stale. Contents are compared, so a file with the right size and wrong bytes is still named.
    std::vector<std::string> CacheMismatches(const PackedGame& game) {
        auto bad = Mismatches(Cache(), game.gameFolder() / "filever.txt");
        auto badData = Mismatches(Cache(), game.dataFolder() / "configver.txt");
        bad.insert(bad.end(), badData.begin(), badData.end());
        return bad;
    }

    fs::path dir_;
    std::unique_ptr<FaultServer> server_;
    std::unique_ptr<app::HostSession> session_;
    std::shared_ptr<LabelRecorder> recorder_;
};

TEST_F(StartupFlowTest, FirstRunExtractsSecondSkipsANewVersionExtractsAgain) {
    PackedGame game = PackAs(Content("v1"), "v1");
    ASSERT_TRUE(BootToStartup(game)) << ::testing::PrintToString(recorder_->labels);
    EXPECT_EQ(
        recorder_->labels,
        (std::vector<std::string>{"Loading config file", "Extracting files", "Extract finish",
                                  "Check game version", "Check config version", "Update complete"}))
        << "the package holds what the server lists: nothing to fetch";
    EXPECT_EQ(engine::Preferences::GetString("Version"), "1.0");
    EXPECT_TRUE(CacheMismatches(game).empty());
    size_t requests = server_->Requests().size();
    EXPECT_EQ(requests, 3u) << "configuration and two lists";

    // A file changed behind the host's back at its listed size stays: its list entry still
    // agrees and no digest is computed. One cut short is fetched again, found by its size.
    std::string items = engine::file::ReadText(Cache() / "items.txt");
    std::string same = std::string(items.size(), 'x');
    WriteText(Cache() / "items.txt", same);
    WriteText(Cache() / "ui_main.u3dres", "cut");
    ASSERT_TRUE(BootToStartup(game));
    EXPECT_EQ(recorder_->labels,
              (std::vector<std::string>{"Loading config file", "Check game version",
                                        "Check config version", "Update file: 0KB/0KB  ",
                                        "Update complete"}));
    EXPECT_EQ(engine::file::ReadText(Cache() / "items.txt"), same);
    EXPECT_EQ(server_->Count("/res/android/ui_main.u3dres"), 1u);
    EXPECT_EQ(CacheMismatches(game), std::vector<std::string>{"items.txt"});

    // The version that was extracted is not this one: the package is copied over the cache.
    StartSession(game);
    // Must be set before Boot, which starts the flow that compares it with the package's 1.0. The
    // full copy that follows also replaces the items.txt overwritten above, so no mismatch is
    // left.
    engine::Preferences::SetString("Version", "0.9");
    session_->Boot();
    ASSERT_TRUE(StepUntil([&] { return Startups() > 0; }));
    EXPECT_TRUE(recorder_->Saw("Extracting files"));
    EXPECT_EQ(engine::Preferences::GetString("Version"), "1.0");
    EXPECT_TRUE(CacheMismatches(game).empty());
}

// The remote configuration sets how many files transfer at once; 1 keeps them one after
// another. Either way every file arrives and the lists are written.
TEST_F(StartupFlowTest, UpdateFilesTransferAsManyAtOnceAsTheConfigurationSays) {
    for (int slots : {1, 4}) {
        SCOPED_TRACE(slots);
        fs::path src1 = Content("v1-" + std::to_string(slots));
        WriteText(src1 / "config.txt", "GameVersion@1\nGAMECHANNEL@1\nGAMERESOURCES1@res/\n"
                                       "DownloadSlots@" + std::to_string(slots) + "\n");
        PackedGame v1 = PackAs(src1, "v1-" + std::to_string(slots));
        fs::path src2 = CopyContent(dir_ / ("src-v2-" + std::to_string(slots)));
        // The remote configuration comes from the served v2 tree, so v2 needs the same
        // DownloadSlots line as v1.
        fs::copy_file(src1 / "config.txt", src2 / "config.txt");
        for (int i = 0; i < 12; ++i)
            WriteText(src2 / "data" / ("t" + std::to_string(i) + ".txt"), std::to_string(i));
        PackedGame v2 = updatetest::Pack(src2, dir_ / ("v2-" + std::to_string(slots)));
        // The package extracts v1 while the server lists v2, which leaves the twelve new data
        // files to be fetched.
        server_->SetRoot(v2.server);
        // Holds each answer back so that transfers overlap; with instant answers the peak could
        // stay at 1 even with 4 slots.
        server_->SetDelay(std::chrono::milliseconds(20));
        // Makes each round a first run, with no files or preferences from the round before.
        fs::remove_all(dir_ / "data");
        ASSERT_TRUE(BootToStartup(v1)) << ::testing::PrintToString(recorder_->labels);
        EXPECT_TRUE(CacheMismatches(v2).empty());
        EXPECT_EQ(engine::file::ReadText(Cache() / "configver.txt"),
                  engine::file::ReadText(v2.dataFolder() / "configver.txt"));
        // One slot must give a peak of exactly 1. With four, timing decides between 2, 3 and 4, so
        // only the bounds are checked.
        if (slots == 1) EXPECT_EQ(server_->MaxInFlight(), 1);
        if (slots > 1) EXPECT_GT(server_->MaxInFlight(), 1);
        EXPECT_LE(server_->MaxInFlight(), slots);
        server_->SetDelay(std::chrono::milliseconds(0));
        EndSession();
        // A new server starts its peak count afresh, so the round with one slot cannot affect the
        // next. The session using the old server is ended first.
        server_ = std::make_unique<FaultServer>(v1.server);
        server_->Start();
    }
}

// A repair that finds every file current fetches nothing, yet it must leave the lists behind:
// without them each later start would digest the whole cache again.
TEST_F(StartupFlowTest, ARepairThatFindsNothingToFetchStillWritesTheLists) {
    PackedGame game = PackAs(Content("v1"), "v1");
    ASSERT_TRUE(BootToStartup(game));
    size_t requests = server_->Requests().size();
    Main()->RepairGame();
    ASSERT_TRUE(StepUntil([&] { return Startups() > 1; }))
        << ::testing::PrintToString(recorder_->labels);
    EXPECT_EQ(server_->Requests().size(), requests + 3) << "the configuration and the two lists";
    EXPECT_EQ(engine::file::ReadText(Cache() / "filever.txt"),
              engine::file::ReadText(game.gameFolder() / "filever.txt"));
    EXPECT_EQ(engine::file::ReadText(Cache() / "configver.txt"),
              engine::file::ReadText(game.dataFolder() / "configver.txt"));
}

TEST_F(StartupFlowTest, PackageModeGoesStraightToStartup) {
    fs::path src = Content("v1");
    // GameVersion 0 makes the host use the package directly. The remote configuration is still
    // fetched, which is the single request counted at the end.
    WriteText(src / "config.txt", "GameVersion@0\nGAMECHANNEL@1\nGAMERESOURCES1@res/\n");
    PackedGame game = PackAs(src, "v1");
    ASSERT_TRUE(BootToStartup(game));
    EXPECT_EQ(recorder_->labels,
              (std::vector<std::string>{"Loading config file", "Update complete"}));
    EXPECT_FALSE(fs::exists(Cache() / "filever.txt")) << "no extraction, no version check";
    EXPECT_EQ(server_->Requests().size(), 1u);
}

TEST_F(StartupFlowTest, UpdateFetchesWhatChangedAndRepairDigestsEverything) {
    PackedGame v1 = PackAs(Content("v1"), "v1");
    ASSERT_TRUE(BootToStartup(v1));
    fs::path src2 = Content("v2");
    // One change for each list: items.txt is a data file listed in configver.txt, while the font
    // text ends up in a bundle listed in filever.txt.
    WriteText(src2 / "data" / "items.txt", "sword|12\nshield|3\n");
    WriteText(src2 / "assets" / "fonts" / "texten" / "Main.txt", "a changed font text");
    PackedGame v2 = updatetest::Pack(src2, dir_ / "v2");
    server_->SetRoot(v2.server);

    // Boots the v1 package again over the cache it filled, so the difference to v2 can only come
    // from the server.
    ASSERT_TRUE(BootToStartup(v1)) << ::testing::PrintToString(recorder_->labels);
    EXPECT_TRUE(recorder_->Saw("Update file: ")) << ::testing::PrintToString(recorder_->labels);
    EXPECT_TRUE(recorder_->Saw("Update config"));
    EXPECT_TRUE(CacheMismatches(v2).empty());
    EXPECT_EQ(engine::file::ReadText(Cache() / "filever.txt"),
              engine::file::ReadText(v2.gameFolder() / "filever.txt"));
    EXPECT_EQ(engine::file::ReadText(Cache() / "configver.txt"),
              engine::file::ReadText(v2.dataFolder() / "configver.txt"));
    EXPECT_EQ(server_->Count("/res/data/items.txt"), 1u);
    // Each request so far must carry the r parameter. Count finds files by their plain path all
    // the same, as the check above shows.
    for (const auto& r : server_->Requests()) EXPECT_NE(r.find("?r="), std::string::npos) << r;

    // Damage a cached file; only a repair, which forgets the lists, finds it.
    WriteText(Cache() / "items.txt", "damaged");
    Main()->RepairGame();
    // Checked before any frame is stepped: RepairGame itself must delete the lists, since a list
    // left in place would let the damaged file pass as current.
    EXPECT_FALSE(fs::exists(Cache() / "filever.txt"));
    EXPECT_FALSE(fs::exists(Cache() / "configver.txt"));
    ASSERT_TRUE(StepUntil([&] { return Startups() > 1; }))
        << ::testing::PrintToString(recorder_->labels);
    EXPECT_TRUE(CacheMismatches(v2).empty());
    EXPECT_EQ(server_->Count("/res/data/items.txt"), 2u);
    EXPECT_EQ(AppFacade::Instance()->HasMediator(host::PreloadMediator::NAME), false)
        << "the restart's loading screen went at its Startup";
}

TEST_F(StartupFlowTest, AScriptHearsTheWorkerOnTheMainThread) {
    fs::path src = Content("v1");
    // With GameVersion 0 the start-up extracts nothing, so the names the script hears come from
    // the event this test adds.
    WriteText(src / "config.txt", "GameVersion@0\n");
    WriteText(src / "lua" / "main.lua",
              "heard = {}\n"
              "function main() end\n"
              "function onextract(name, p) heard[#heard + 1] = name end\n"
              "function heardtext() return table.concat(heard, ',') end\n");
    PackedGame game = PackAs(src, "v1");
    ASSERT_TRUE(BootToStartup(game));
    auto* lua = AppFacade::Instance()->GetManager<host::LuaGameMgr>();
    auto* worker = AppFacade::Instance()->GetManager<host::ThreadGameMgr>();
    auto ev = std::make_shared<host::ThreadEvent>(host::Notice::EXTRACT_STREAM);
    ev->evParams = {engine::Value(std::string()), engine::Value((dir_ / "copy").string() + "/")};
    worker->AddEvent(ev, lua->FunctionForScript("onextract"));
    auto heard = [] { return host::Util::InvokeLuaFunction<std::string>("heardtext"); };
    // The names are joined by commas in order of arrival, as in "ExtractUpdate,ExtractFinish". The
    // finish must come last, with at least one update before it.
    ASSERT_TRUE(StepUntil([&] { return heard().ends_with("ExtractFinish"); }));
    EXPECT_TRUE(heard().starts_with("ExtractUpdate,")) << heard();
    EXPECT_TRUE(fs::exists(dir_ / "copy" / "index.u3dres"));
}

TEST_F(StartupFlowTest, AFailedExtractionShowsOnTheLoadingScreenAndTheNextStartRetries) {
    PackedGame game = PackAs(Content("v1"), "v1");
    // A folder where a packaged file should go: it cannot be copied into place.
    WriteText(Cache() / "index.u3dres" / "in-the-way", "");
    Boot(game);
    ASSERT_TRUE(StepUntil([&] { return recorder_->Saw("Failed to extract files: "); }))
        << ::testing::PrintToString(recorder_->labels);
    EXPECT_NE(recorder_->labels.back().find("index.u3dres"), std::string::npos)
        << recorder_->labels.back();
    EXPECT_FALSE(StepUntil([&] { return Startups() > 0; }, 0.5));
    // A failed extraction must not record the version, or the next start would skip extracting and
    // keep an incomplete cache.
    EXPECT_EQ(engine::Preferences::GetString("Version"), "");

    fs::remove_all(Cache() / "index.u3dres");
    ASSERT_TRUE(BootToStartup(game));
    EXPECT_TRUE(recorder_->Saw("Extract finish"));
    EXPECT_TRUE(CacheMismatches(game).empty());
}

TEST_F(StartupFlowTest, AFailedDataFileEndsTheBoot) {
    PackedGame v1 = PackAs(Content("v1"), "v1");
    ASSERT_TRUE(BootToStartup(v1));
    fs::path src2 = Content("v2");
    WriteText(src2 / "data" / "items.txt", "sword|99\n");
    PackedGame v2 = updatetest::Pack(src2, dir_ / "v2");
    server_->SetRoot(v2.server);
    server_->AddFault("/res/data/items.txt", FaultServer::Fault::Status500);
    // Kept to show that the failed update leaves the old list in place. Were the new list written,
    // it would describe an items.txt that never arrived.
    std::string cachedData = engine::file::ReadText(Cache() / "configver.txt");

    Boot(v1);
    EXPECT_TRUE(StepUntil([&] { return recorder_->Saw("Failed to update: items.txt"); }));
    // Runs frames for one more second so that a late retry or Startup would show up; the request
    // count below must still be 1.
    EXPECT_FALSE(StepUntil([&] { return Startups() > 0; }, 1.0)) << "no retry, no Startup";
    EXPECT_EQ(server_->Count("/res/data/items.txt"), 1u);
    EXPECT_EQ(recorder_->labels.back(), "Failed to update: items.txt");
    EXPECT_EQ(engine::file::ReadText(Cache() / "configver.txt"), cachedData);
}

TEST_F(StartupFlowTest, AddOnsAreHeldBackThenFetchedOnRequestAndPauseWithTheSwitch) {
    fs::path src = Content("v1");
    WriteText(src / "config.txt",
              "GameVersion@1\nGAMECHANNEL@1\nGAMERESOURCES1@res/\nAddAsset@1\n");
    std::ofstream(src / "assetconfig.txt", std::ios::app) << "\naddast|1\n";
    // Hardly compressible, so that the add-on takes some frames to arrive.
    std::string big(2 << 20, ' ');
    // A fixed seed gives the same text on each run, and the unsigned arithmetic wraps by
    // definition. A letter out of 26 carries about 4.7 of its 8 bits, so 2 MiB of them pack to
    // roughly 1.2 MiB, which is why the script later hears "finish:1".
    uint32_t x = 12345;
    for (char& c : big) c = static_cast<char>('a' + ((x = x * 1103515245u + 12345u) >> 16) % 26);
    WriteText(src / "assets" / "addast" / "big.txt", big);
    // The three gamemgr functions note their calls in order, so one string shows which callbacks
    // ran and how often.
    WriteText(src / "lua" / "main.lua",
              "calls = {}\n"
              "gamemgr = {\n"
              "  addfileprogress = function(p, mb) calls[#calls + 1] = 'progress' end,\n"
              "  addfilefinish = function(mb) calls[#calls + 1] = 'finish:' .. mb end,\n"
              "  addfilefailed = function(n) calls[#calls + 1] = 'failed' end,\n"
              "}\n"
              "function main() end\n"
              "function callstext() return table.concat(calls, ',') end\n");
    PackedGame game = PackAs(src, "v1");
    ASSERT_TRUE(BootToStartup(game));
    EXPECT_FALSE(fs::exists(Cache() / "addast.u3dres")) << "held back by the regular update";
    auto calls = [] { return host::Util::InvokeLuaFunction<std::string>("callstext"); };

    Main()->AddRequestState = false;
    Main()->CheckGameAddAsset();
    // The result is ignored on purpose: whether or not the file lands while the switch is off, the
    // script must hear nothing. The extra frames after it give a late callback time to appear.
    StepUntil([&] { return fs::exists(Cache() / "addast.u3dres"); }, 10);
    StepUntil([] { return false; }, 0.2);
    EXPECT_EQ(calls(), "") << "paused: no progress and the finished file is not taken up";

    Main()->AddRequestState = true;
    ASSERT_TRUE(StepUntil([&] { return calls().find("finish") != std::string::npos; }));
    EXPECT_EQ(calls(), "progress,finish:1") << "the whole add-on list is a little over 1 MiB";

    Main()->CheckGameAddAsset();  // nothing left: straight to the end
    ASSERT_TRUE(StepUntil([&] { return calls() == "progress,finish:1,finish:1"; }));

    // A restart stops a download under way and runs the flow again from the configuration.
    fs::remove(Cache() / "addast.u3dres");
    // Switched off so that the download task cannot finish before ExitGame has to stop it.
    Main()->AddRequestState = false;
    Main()->CheckGameAddAsset();
    StepUntil([] { return false; }, 0.1);
    engine::TaskScheduler& tasks = session_->GetEngine().Tasks();
    EXPECT_TRUE(tasks.IsRunning("StartAddAsset"));
    // Cleared so that the first label seen afterwards belongs to the restart.
    recorder_->labels.clear();
    Main()->ExitGame();
    // No frame is stepped since ExitGame, so the task must be stopped within that call.
    EXPECT_FALSE(tasks.IsRunning("StartAddAsset"));
    ASSERT_TRUE(StepUntil([&] { return Startups() > 1; }));
    EXPECT_EQ(recorder_->labels.front(), "Loading config file");
    EXPECT_EQ(calls(), "") << "the scripts were started afresh";
}

TEST_F(StartupFlowTest, AScriptsAddOnSwitchReachesTheNextRegularUpdateAndOutlivesARestart) {
    fs::path src = Content("v1");
    WriteText(src / "config.txt",
              "GameVersion@1\nGAMECHANNEL@1\nGAMERESOURCES1@res/\nAddAsset@1\n");
    std::ofstream(src / "assetconfig.txt", std::ios::app) << "\naddast|1\n";
    WriteText(src / "assets" / "addast" / "small.txt", "extra");
    // main runs after the first update is over, so the switch it sets can only affect the next
    // boot.
    WriteText(src / "lua" / "main.lua",
              "function main() engine.PlayerPrefs.SetInt('DownAddAssetState', 2) end\n");
    PackedGame game = PackAs(src, "v1");
    ASSERT_TRUE(BootToStartup(game));
    EXPECT_FALSE(fs::exists(Cache() / "addast.u3dres")) << "not yet asked for";
    EXPECT_EQ(engine::Preferences::GetInt("DownAddAssetState"), 2) << "set by main.lua";

    ASSERT_TRUE(BootToStartup(game));  // a new process over the same data folder
    EXPECT_EQ(engine::Preferences::GetInt("DownAddAssetState"), 2);
    // main sets the 2 again in this boot too, so it is the add-on in the cache that shows the
    // value survived: the update needs it before main runs.
    EXPECT_TRUE(fs::exists(Cache() / "addast.u3dres")) << "the regular update took the add-on";
}

}  // namespace
