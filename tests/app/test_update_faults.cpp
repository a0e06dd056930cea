/*
 * Starts the real host executable as a child process against loopback servers that are down, cut
 * transfers short or alter bytes, and checks exit status, request counts and the cache left on
 * disk. A test packs both versions, starts a server, writes its address into the v1 package, runs
 * the host with a data folder and compares the cache with the expected version's lists. The server
 * comes before the address because its port is usually known only once it runs. Running again on
 * the same data folder tests an update, while a new folder tests a first start.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "UpdateFixture.h"
#include "host/util/UpdateSignature.h"

namespace {

using namespace updatetest;
using Clock = std::chrono::steady_clock;

// The real executable against a loopback resource server, as a device would meet it.
class UpdateFaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = TempDir(std::string("x-") +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override { fs::remove_all(dir_); }

    // v1 ships in the package; v2 changes three bundles and adds `extra` bundles of 200 KB.
    void PackBoth(int extra = 0, const fs::path& signKey = {}) {
        // Each version is packed from its own copy of the content, so the edits made for v2 below
        // cannot reach v1.
        v1_ = updatetest::Pack(CopyContent(dir_ / "src1"), dir_ / "v1", signKey);
        fs::path src = CopyContent(dir_ / "src2");
        WriteText(src / "assets/fonts/texten/Main.txt", Noise(100000, 1));
        WriteText(src / "assets/fonts/texthk/Main.txt", Noise(100000, 2));
        WriteText(src / "assets/ui/main/panel.mat",
                  R"({"shader": "UI/Default", "floats": {"_Glow": 2}})");
        // The leading newline keeps the new entry on a line of its own even if the copied file
        // does not end in one.
        if (extra > 0) std::ofstream(src / "assetconfig.txt", std::ios::app) << "\nbig|2\n";
        // Seeds start at 10, clear of the 1 and 2 used above, so no two noise files share a seed.
        // With `extra` at 30 they run from 10 to 39.
        for (int i = 0; i < extra; ++i)
            WriteText(src / "assets/big" / ("f" + std::to_string(i) + ".txt"),
                      Noise(200000, 10 + i));
        v2_ = updatetest::Pack(src, dir_ / "v2", signKey);
    }
    // A seeded generator, so the same seed gives the same text on every run. The unsigned state
    // wraps at 32 bits, and the shift takes its upper half because the low bits of such a
    // generator repeat quickly. Seed 1 becomes 1103527590, whose upper half is 16838, and 16838 %
    // 26 is 16, so the text starts with 'q'.
    static std::string Noise(size_t size, uint32_t seed) {
        std::string text(size, ' ');
        for (char& c : text)
            c = static_cast<char>('a' + ((seed = seed * 1103515245u + 12345u) >> 16) % 26);
        return text;
    }
    // The package is always v1's, so v2 content can reach the host only through the server.
    std::vector<std::string> HostArgs(const fs::path& data, double timeout = 60) {
        return {GH_GAMEHOST_EXE,         "run",       "--package",
                v1_.package.string(),    "--data",    data.string(),
                "--exit-after-startup",  "0",         "--timeout",
                std::to_string(timeout), "--uncapped"};
    }
    // Blocks until the host ends. Output is read to its end before the wait, so a host that prints
    // a lot cannot stall on a full pipe.
    int RunHost(const fs::path& data, std::string* out = nullptr, double timeout = 60) {
        Child host(HostArgs(data, timeout));
        std::string all = host.ReadAll();
        if (out) *out = all;
        return host.Wait();
    }
    // The game and data folders each have their own list, so an empty result means the cache
    // agrees with both.
    std::vector<std::string> CacheMismatches(const fs::path& data, const PackedGame& game) {
        auto bad = Mismatches(data / "cache", game.gameFolder() / "filever.txt");
        auto badData = Mismatches(data / "cache", game.dataFolder() / "configver.txt");
        bad.insert(bad.end(), badData.begin(), badData.end());
        return bad;
    }

    // Holds the sources, packed trees, keys and data folders of one test, so TearDown has a single
    // folder to remove.
    fs::path dir_;
    PackedGame v1_, v2_;
};

TEST_F(UpdateFaultTest, ABootWaitsOutATenSecondOutageAskingEveryThreeSeconds) {
    PackBoth();
    DeadPort dead;
    PointAt(v1_.package, "http://127.0.0.1:" + std::to_string(dead.Port()) + "/");
    std::string out;
    int status = -1;
    // RunHost blocks, so it needs a thread while this one times the outage. `status` and `out`
    // belong to that thread until the join.
    std::thread host([&] { status = RunHost(dir_ / "data", &out, 40); });
    auto begin = Clock::now();
    std::this_thread::sleep_until(begin + std::chrono::seconds(10));
    // The port has to be released before the working server can bind it, and it must be the same
    // port because the package already holds the address.
    dead.Close();
    FaultServer server(v1_.server);
    ASSERT_EQ(server.Start(dead.Port()), dead.Port());
    host.join();
    EXPECT_EQ(status, 0) << out << ::testing::PrintToString(server.Requests());

    auto tries = dead.Requests();
    // Attempts near 0, 3, 6 and 9 seconds make four. The bounds allow one fewer or one more.
    ASSERT_GE(tries.size(), 3u);
    EXPECT_LE(tries.size(), 5u);
    std::set<std::string> lines;
    for (size_t i = 0; i < tries.size(); ++i) {
        EXPECT_TRUE(tries[i].second.starts_with("GET /1.0/config.txt?r=")) << tries[i].second;
        lines.insert(tries[i].second);
        if (i > 0) {
            double gap = std::chrono::duration<double>(tries[i].first - tries[i - 1].first).count();
            EXPECT_GT(gap, 2.8) << "attempt " << i;
            EXPECT_LT(gap, 4.0) << "attempt " << i;
        }
    }
    // The set drops repeated request lines, so equal sizes mean that no two attempts sent the same
    // one.
    EXPECT_EQ(lines.size(), tries.size()) << "every attempt has a URL of its own";
    EXPECT_TRUE(CacheMismatches(dir_ / "data", v1_).empty());
}

TEST_F(UpdateFaultTest, FailedTransfersAreRetriedUntilEveryFileMatchesItsDigest) {
    PackBoth();
    FaultServer server(v1_.server);
    server.Start();
    PointAt(v1_.package, server.BaseUrl());
    ASSERT_EQ(RunHost(dir_ / "data"), 0);
    // Same address, new content: the next run on this data folder finds v2 and has to update.
    server.SetRoot(v2_.server);
    const char* faulty[] = {"/res/android/fonts_texten.u3dres", "/res/android/fonts_texthk.u3dres",
                            "/res/android/ui_main.u3dres"};
    server.AddFault(faulty[0], FaultServer::Fault::Status500);
    server.AddFault(faulty[0], FaultServer::Fault::NoLengthCut);
    server.AddFault(faulty[1], FaultServer::Fault::Cut);
    server.AddFault(faulty[1], FaultServer::Fault::WrongBytes);
    server.AddFault(faulty[2], FaultServer::Fault::Short);
    std::string out;
    EXPECT_EQ(RunHost(dir_ / "data", &out), 0) << out;
    // One fault is spent per request, so two faults and a good transfer make 3, and one fault and
    // a good transfer make 2. Counts span both runs, so this also shows that the first start took
    // these bundles from the package.
    size_t tries[] = {3, 3, 2};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(server.Count(faulty[i]), tries[i]) << faulty[i];
    EXPECT_TRUE(CacheMismatches(dir_ / "data", v2_).empty());
    // No partial download may stay in the cache once the update is done.
    for (const auto& entry : fs::directory_iterator(dir_ / "data" / "cache"))
        EXPECT_FALSE(entry.path().string().ends_with(".part")) << entry.path();
}

// Signed content over a server that cannot be trusted: what does not carry the key's
// signature, or does not match its signed entry, is refused, fetched again and never used.
TEST_F(UpdateFaultTest, UnderASignedTreeTamperedListsAndBundlesAreRefusedAndRetried) {
    // The key must exist before packing, since both versions are signed with it.
    fs::path key = dir_ / "update.pem";
    host::UpdateSignature::Generate(key);
    PackBoth(0, key);
    FaultServer server(v1_.server);
    server.Start();
    PointAt(v1_.package, server.BaseUrl());
    std::string out;
    ASSERT_EQ(RunHost(dir_ / "data", &out), 0) << "a signed tree served as packed boots\n" << out;

    server.SetRoot(v2_.server);
    server.AddFault("/res/android/filever.txt", FaultServer::Fault::Tamper);
    server.AddFault("/res/data/configver.txt.sig", FaultServer::Fault::Status500);
    server.AddFault("/res/android/ui_main.u3dres", FaultServer::Fault::WrongBytes);
    EXPECT_EQ(RunHost(dir_ / "data", &out), 0) << out;
    // The tampered list fails the first check of the second run. The next check gets a good copy
    // but stops at the failed configver.txt.sig, so the third fetches this list again: 1 + 1 + 1 +
    // 1.
    EXPECT_EQ(server.Count("/res/android/filever.txt"), 4u)
        << "the first start's, then tampered, then two whole checks";
    EXPECT_EQ(server.Count("/res/android/ui_main.u3dres"), 2u);
    EXPECT_EQ(server.Count("/res/android/evil.u3dres"), 0u) << "the tampered list was not used";
    EXPECT_TRUE(CacheMismatches(dir_ / "data", v2_).empty());
    EXPECT_EQ(engine::file::ReadText(dir_ / "data" / "cache" / "filever.txt"),
              engine::file::ReadText(v2_.gameFolder() / "filever.txt"));

    // A list whose signature is gone for good keeps a fresh device from starting at all.
    fs::remove(v2_.server / "res" / "android" / "filever.txt.sig");
    // Deleting the file lasts, unlike a fault that is spent on one request, so retries cannot
    // help. The 4-second limit keeps this run short.
    EXPECT_EQ(RunHost(dir_ / "data2", &out, 4), 3) << out;
}

TEST_F(UpdateFaultTest, AKilledUpdateConvergesOnTheNextStart) {
    PackBoth(30);
    FaultServer server(v2_.server);
    server.Start();
    PointAt(v1_.package, server.BaseUrl());
    // How long a whole first start with its update takes here, to spread the kills over.
    auto begin = Clock::now();
    // An undisturbed run, whose length becomes the upper bound for the random kill times.
    ASSERT_EQ(RunHost(dir_ / "probe"), 0);
    double whole = std::chrono::duration<double>(Clock::now() - begin).count();
    // A fixed seed repeats the same fractions of the run, though the actual times scale with the
    // machine's speed.
    std::mt19937 random(20261230);
    std::uniform_real_distribution<double> moment(0.0, whole);
    for (int trial = 0; trial < 20; ++trial) {
        fs::path data = dir_ / ("trial" + std::to_string(trial));
        {
            Child host(HostArgs(data));
            std::this_thread::sleep_for(std::chrono::duration<double>(moment(random)));
            // SIGKILL cannot be caught, so the host gets no chance to tidy up. The wait makes sure
            // it is gone before the next start opens the same folder.
            host.Kill(SIGKILL);
            host.Wait();
        }
        std::string out;
        ASSERT_EQ(RunHost(data, &out), 0) << "trial " << trial << "\n" << out;
        EXPECT_EQ(CacheMismatches(data, v2_), std::vector<std::string>{}) << "trial " << trial;
        fs::remove_all(data);
    }
}

TEST_F(UpdateFaultTest, AThirdPartyStaticServerServesTheUpdate) {
    PackBoth();
    // Port 0 lets the system choose, and -u stops Python from buffering the line that names the
    // port. Reading that line also shows that the server is already bound.
    Child python({"python3", "-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory",
                  v2_.server.string()});
    std::smatch port;
    std::string line = python.ReadLine();
    ASSERT_TRUE(std::regex_search(line, port, std::regex(R"(port (\d+))"))) << line;
    PointAt(v1_.package, "http://127.0.0.1:" + port[1].str() + "/");
    std::string out;
    EXPECT_EQ(RunHost(dir_ / "data", &out), 0) << out;
    EXPECT_TRUE(CacheMismatches(dir_ / "data", v2_).empty());
}

TEST_F(UpdateFaultTest, ServeShowsTheTreeAndIgnoresTheQuery) {
    PackBoth();
    Child serve({GH_GAMEHOST_EXE, "serve", v1_.server.string(), "--port", "0"});
    std::smatch match;
    std::string line = serve.ReadLine();
    ASSERT_TRUE(std::regex_search(line, match, std::regex(R"(http://127\.0\.0\.1:(\d+)/)")))
        << line;
    httplib::Client client("127.0.0.1", std::stoi(match[1].str()));
    auto res = client.Get("/res/android/filever.txt?r=1767070000000");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, engine::file::ReadText(v1_.gameFolder() / "filever.txt"));
    res = client.Get("/res/android/missing.u3dres");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
    res = client.Get("/res/../../etc/passwd");
    ASSERT_TRUE(res);
    EXPECT_NE(res->status, 200);
    // SIGTERM can be handled, so this checks that the server ends with status 0 when asked to
    // stop.
    serve.Kill(SIGTERM);
    EXPECT_EQ(serve.Wait(), 0);
}

}  // namespace
