/*
 * Runs the command-line program as a user would and judges it by exit code, printed text and
 * screenshots: live script reloading, a newly created game, the lint configuration, and help and
 * errors for its commands. Incremental packing is tested by calling the packer directly. The
 * fixture gives each test an empty folder of its own and removes it afterwards, and copies of the
 * demo are edited there so that the sources stay untouched. Lint checks are skipped where luacheck
 * is not installed.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/ContentPacker.h"
#include "engine/assets/Texture2D.h"
#include "engine/io/FileUtil.h"
#include "support/ChildProcess.h"
#include "support/RunCommand.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ChildProcess;
using testsupport::RunCommand;

class DevTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep the folders of parallel runs and of different
        // tests apart.
        dir_ = fs::temp_directory_path() /
               ("gh-dev-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A copy of the demo whose scripts are ours: main reports which ticker it runs and the
    // ticker keeps printing, so that a test sees which scripts are alive.
    fs::path TickerGame() {
        fs::path game = dir_ / "game";
        fs::copy(fs::path(GH_SOURCE_DIR) / "examples" / "demo", game, fs::copy_options::recursive);
        fs::remove(game / "dev.json");
        fs::remove_all(game / "lua");
        fs::create_directories(game / "lua");
        // The name comes from a second script that main requires, so a change to ticker.lua shows
        // up only if the reload loads required modules anew and runs main again.
        Write(game / "lua" / "main.lua",
              "local ticker = require \"ticker\"\n"
              "function main()\n"
              "    print(\"main says \" .. ticker.name)\n"
              "    coroutine.start(function()\n"
              "        while true do coroutine.wait(0.1) print(\"tick \" .. ticker.name) end\n"
              "    end)\n"
              "end\n");
        Write(game / "lua" / "ticker.lua", "return { name = \"one\" }\n");
        return game;
    }

    static void Write(const fs::path& file, const std::string& text) {
        // Through a rename, as editors save, so the watcher never sees half a file.
        fs::path temporary = file;
        // The new file sits in the same folder, for example ticker.lua.new, so the rename stays on
        // one file system and replaces the target in a single step.
        temporary += ".new";
        // The unnamed stream is closed at the end of this statement, so the text is complete on
        // disk before the rename.
        std::ofstream(temporary) << text;
        fs::rename(temporary, file);
    }

    fs::path dir_;
};

TEST_F(DevTest, ReloadsChangedScriptsInTheRunningHostAndKeepsThemThroughASyntaxError) {
    fs::path game = TickerGame();
    // The two limits, 120 and 150, end the child by itself if the test fails before it gets to
    // stop it.
    ChildProcess dev({GH_GAMEHOST_EXE, "dev", game.string(), "--watch", "--exit-after-startup",
                      "120", "--timeout", "150"});
    ASSERT_TRUE(dev.Started());
    ASSERT_TRUE(dev.WaitFor("main says one", 60)) << dev.Output();
    // The tick proves that the coroutine is running, not just that main was called.
    ASSERT_TRUE(dev.WaitFor("tick one", 10)) << dev.Output();

    Write(game / "lua" / "ticker.lua", "return { name = \"two\" }\n");
    ASSERT_TRUE(dev.WaitFor("restarting the scripts", 20)) << dev.Output();
    ASSERT_TRUE(dev.WaitFor("main says two", 20)) << dev.Output();
    ASSERT_TRUE(dev.WaitFor("running again", 10)) << dev.Output();
    ASSERT_TRUE(dev.WaitFor("tick two", 10)) << dev.Output();

    Write(game / "lua" / "ticker.lua", "return { name = \"three\"\n");
    ASSERT_TRUE(dev.WaitFor("ticker.lua:2:", 20)) << "the error names the file and line\n"
                                                  << dev.Output();
    ASSERT_TRUE(dev.WaitFor("the running scripts stay", 5)) << dev.Output();
    ASSERT_TRUE(dev.WaitFor("tick two", 10)) << "the old scripts keep running\n" << dev.Output();

    // 130 is 128 plus 2, the number of SIGINT: the host has to shut down on the signal and report
    // it in the usual shell manner.
    EXPECT_EQ(dev.Stop(SIGINT, 20), 130) << dev.Output();
    const std::string& out = dev.Output();
    // The first and last positions agree only when the line does not occur twice, so a second
    // start of the host would be noticed.
    EXPECT_EQ(out.find("gamehost dev: packed"), out.rfind("gamehost dev: packed"))
        << "one process all along\n"
        << out;
    // The version with the syntax error must never have reached main.
    EXPECT_EQ(out.find("main says three"), std::string::npos) << out;
}

TEST_F(DevTest, ANewGameRunsAtOnceAndShowsItsScreen) {
    fs::path game = dir_ / "mygame";
    int status = -1;
    std::string out = RunCommand(std::string(GH_GAMEHOST_EXE) + " new " + game.string(), &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_TRUE(fs::exists(game / ".luarc.json"));
    EXPECT_TRUE(fs::exists(game / ".annotations" / "Util.lua"));
    // The folder now exists, so the same command must refuse with 1 instead of replacing the
    // user's files.
    out = RunCommand(std::string(GH_GAMEHOST_EXE) + " new " + game.string(), &status);
    EXPECT_EQ(status, 1) << "a second run overwrites nothing\n" << out;

    fs::path shot = dir_ / "shot.png";
    out = RunCommand(std::string(GH_GAMEHOST_EXE) + " dev " + game.string() +
                         " --frames-after-startup 3 --timeout 90 --screenshot " + shot.string(),
                     &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("the hello screen is open"), std::string::npos) << out;
    std::string bytes = engine::file::ReadText(shot);
    auto image = engine::Texture2D::Decode(
        std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), shot.string());
    // A pixel near the corner shows the plain background. The tolerance of 0.02 allows about five
    // steps of an 8-bit colour channel.
    engine::Color corner = image->GetPixel(4, 4);
    EXPECT_NEAR(corner.r, 0.12, 0.02);
    EXPECT_NEAR(corner.b, 0.36, 0.02);
    // The title's glyphs: white among the background's blue across the middle of the screen.
    int white = 0;
    // Looks at the 140 rows just above the middle. The background's red is about 0.12, so a red
    // above 0.9 is enough to tell a glyph's pixel.
    for (int y = image->height() / 2 - 140; y < image->height() / 2; ++y)
        for (int x = 0; x < image->width(); ++x)
            if (image->GetPixel(x, y).r > 0.9f) ++white;
    EXPECT_GT(white, 200) << "the title is drawn";

    // When luacheck is missing, && stops the command and nothing is printed. When it is there, its
    // path is printed first, so empty output means not installed rather than no warnings.
    out = RunCommand("command -v luacheck && luacheck --config " + (game / ".luacheckrc").string() +
                         " --codes " + (game / "lua").string(),
                     &status);
    if (out.empty()) GTEST_SKIP() << "luacheck is not installed";
    EXPECT_EQ(status, 0) << "the skeleton passes its own lint\n" << out;
}

TEST_F(DevTest, TheLuacheckConfigurationCatchesMisspeltHostNamesAndPassesTheDemo) {
    fs::path config = dir_ / "luacheckrc";
    int status = -1;
    std::string out = RunCommand(
        std::string(GH_GAMEHOST_EXE) + " annotations --luacheck " + config.string(), &status);
    ASSERT_EQ(status, 0) << out;
    out = RunCommand("command -v luacheck", &status);
    if (status != 0) GTEST_SKIP() << "luacheck is not installed";

    out = RunCommand("luacheck --config " + config.string() + " --codes --no-color " +
                         GH_FIXTURES "/lint/misspelt.lua",
                     &status);
    // The fixture contains mistakes on purpose, so a clean exit would mean the configuration does
    // not know the host's names.
    EXPECT_NE(status, 0) << out;
    EXPECT_NE(out.find("accessing undefined field 'CallLuaFuncton' of global 'Util'"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("setting non-standard global variable 'strayGlobal'"), std::string::npos)
        << out;

    // The opposite check: correct scripts must pass, or the configuration would raise false
    // alarms.
    out = RunCommand("luacheck --config " + config.string() + " --codes --no-color " +
                         GH_SOURCE_DIR "/examples/demo/lua",
                     &status);
    EXPECT_EQ(status, 0) << out;
}

TEST_F(DevTest, IncrementalPackingRewritesOnlyWhatChanged) {
    fs::path game = dir_ / "game";
    fs::copy(fs::path(GH_SOURCE_DIR) / "examples" / "demo", game, fs::copy_options::recursive);
    // Each call builds a new packer, so what it knows of the previous run has to come from the
    // output folder.
    auto pack = [&] {
        app::ContentPacker::Options options;
        options.source = game;
        options.out = dir_ / "out";
        options.incremental = true;
        return app::ContentPacker(options).Run();
    };
    auto first = pack();
    // With an empty output folder there is nothing to reuse, so the first run reports each bundle
    // as changed.
    EXPECT_EQ(first.changed.size(), first.bundles.size());
    fs::path texts = first.gameFolder / "texts.u3dres";
    ASSERT_TRUE(fs::exists(texts));
    auto stamp = fs::last_write_time(texts);

    EXPECT_TRUE(pack().changed.empty());
    // The time stamp shows that the file was not written at all, not even with the same bytes.
    EXPECT_EQ(fs::last_write_time(texts), stamp) << "an unchanged bundle is left alone";

    // Appends to one asset; the unnamed stream closes with the statement, so the packer sees the
    // full text. Only the bundle holding it may be reported.
    std::ofstream(game / "assets" / "texts" / "greeting.txt", std::ios::app) << " Changed.";
    EXPECT_EQ(pack().changed, std::vector<std::string>{"texts.u3dres"});

    // A bundle changed behind the packer's back is written again, not trusted.
    std::ofstream(texts, std::ios::app) << "junk";
    EXPECT_EQ(pack().changed, std::vector<std::string>{"texts.u3dres"});
    std::string list = engine::file::ReadText(first.gameFolder / "filever.txt");
    EXPECT_NE(list.find("texts.u3dres|"), std::string::npos);
}

// Help must succeed with 0 and open with the command's own usage line. A wrong command line must
// end with 2, name the command and the culprit, and show the usage too.
TEST(DevCommandLine, EveryCommandAnswersHelpAndNamesAnUnknownOption) {
    const char* commands[] = {"run",       "dev",  "new",        "pack",     "serve",
                              "annotations", "analytics", "demo", "gameserver"};
    for (const char* c : commands) {
        int status = -1;
        std::string out =
            RunCommand(std::string(GH_GAMEHOST_EXE) + " " + c + " --help", &status);
        EXPECT_EQ(status, 0) << c << "\n" << out;
        // rfind with position 0 asks whether the output starts with this text, so nothing may be
        // printed ahead of the usage line.
        EXPECT_EQ(out.rfind(std::string("usage: gamehost ") + c, 0), 0u) << c << "\n" << out;
    }
    // The message is joined to the command before the search: the first case looks for "gamehost
    // run: unknown option --bogus".
    struct Case {
        std::string args, command, message;
    } cases[] = {
        {"run --package x --bogus 1", "run", "unknown option --bogus"},
        {"pack . --out x --nope 1", "pack", "unknown option --nope"},
        {"serve . --what 1", "serve", "unknown option --what"},
        {"gameserver --zzz 1", "gameserver", "unknown option --zzz"},
        {"analytics --dump --zz", "analytics", "unknown option --zz"},
        {"demo --fast", "demo", "unknown option --fast"},
        {"annotations --out x --lint y", "annotations", "unknown option --lint"},
        {"dev . --package x", "dev", "--package is not an option"},
        {"new", "new", "new needs the folder"},
    };
    for (const auto& c : cases) {
        int status = -1;
        std::string out = RunCommand(std::string(GH_GAMEHOST_EXE) + " " + c.args, &status);
        // 2 is kept for a wrong command line, while a command that was understood but failed, such
        // as packing a bad tree, exits with 1.
        EXPECT_EQ(status, 2) << c.args << "\n" << out;
        EXPECT_NE(out.find("gamehost " + c.command + ": " + c.message), std::string::npos)
            << c.args << "\n"
            << out;
        EXPECT_NE(out.find("usage: gamehost " + c.command), std::string::npos) << c.args << "\n"
                                                                              << out;
    }
    int status = -1;
    std::string out = RunCommand(std::string(GH_GAMEHOST_EXE) + " --version", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out.rfind("gamehost ", 0), 0u) << out;
    EXPECT_NE(out.find("LuaJIT"), std::string::npos) << out;
    EXPECT_NE(out.find("renderer: "), std::string::npos) << out;
}

}  // namespace
