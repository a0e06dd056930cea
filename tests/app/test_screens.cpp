#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "UpdateFixture.h"
#include "app/ContentPacker.h"
#include "app/HostSession.h"
#include "app/StaticServer.h"
#include "engine/assets/Texture2D.h"
#include "engine/io/FileUtil.h"
#include "engine/mvc/Facade.h"
#include "engine/render/ScreenRenderer.h"
#include "host/core/AppFacade.h"
#include "host/core/GameConst.h"
#include "host/startup/MainGameMgr.h"
#include "support/RunCommand.h"

namespace {

namespace fs = std::filesystem;

fs::path Reference(const std::string& name) {
    return fs::path(GH_FIXTURES) / "screens" / (name + ".png");
}

std::shared_ptr<engine::Texture2D> ReadPng(const fs::path& file) {
    std::string bytes = engine::file::ReadText(file);
    return engine::Texture2D::Decode(
        std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), file.string());
}

// Compares a screenshot with its committed reference. The software rasteriser's output depends
// on the CPU features it finds, so a reference made on one machine may differ on another by a
// few steps in a sprinkle of pixels: at most 4 per channel, on at most 0.5% of them, and no
// more. GH_UPDATE_SCREENS=1 writes the references instead.
void ExpectLooksLike(const fs::path& shot, const std::string& name) {
    if (std::getenv("GH_UPDATE_SCREENS")) {
        fs::copy_file(shot, Reference(name), fs::copy_options::overwrite_existing);
        GTEST_SKIP() << "wrote " << Reference(name);
    }
    ASSERT_TRUE(fs::exists(Reference(name))) << Reference(name);
    auto got = ReadPng(shot), want = ReadPng(Reference(name));
    ASSERT_EQ(got->width(), want->width());
    ASSERT_EQ(got->height(), want->height());
    auto a = got->Pixels(), b = want->Pixels();
    size_t differing = 0;
    int worst = 0;
    for (size_t i = 0; i < a.size(); i += 4) {
        int here = 0;
        for (int c = 0; c < 4; ++c) here = std::max(here, std::abs(int(a[i + c]) - int(b[i + c])));
        worst = std::max(worst, here);
        if (here > 0) ++differing;
    }
    size_t pixels = a.size() / 4;
    EXPECT_LE(worst, 4) << name << ": a pixel differs by " << worst;
    EXPECT_LE(differing, pixels / 200) << name << ": " << differing << " pixels differ";
}

fs::path Scratch() {
    static fs::path dir = fs::temp_directory_path() / ("gh-screens-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
}

TEST(Screens, LoadingScreenAtThirtyPercent) {
    engine::mvc::Facade::ResetInstance();
    host::GameConst::ResetForTests();
    {
        app::HostSession::Options options;
        options.package = fs::path(GH_FIXTURES) / "package";
        options.data = Scratch() / "loading-data";
        app::HostSession session(options);
        session.Boot();
        session.GetEngine().Step(1.0f / 30);
        session.GetEngine().Step(1.0f / 30);
        host::AppFacade::Instance()->GetManager<host::MainGameMgr>()->UpdateProgress("Updating",
                                                                                     0.3f);
        session.GetEngine().Step(1.0f / 30);
        auto renderer = engine::ScreenRenderer::CreateHeadless(720, 1280);
        renderer->Render(session.GetEngine());
        renderer->WritePng(Scratch() / "loading.png");
    }
    engine::mvc::Facade::ResetInstance();
    ExpectLooksLike(Scratch() / "loading.png", "loading_30");
}

// The demo packed with a main that opens its list screen, run by the executable.
class ListScreen : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        fs::path src = Scratch() / "demo";
        fs::remove_all(src);
        fs::copy(fs::path(GH_SOURCE_DIR) / "examples" / "demo", src, fs::copy_options::recursive);
        // The list screen, or the screen module GH_DEMO_SCREEN names.
        std::ofstream(src / "lua" / "main.lua")
            << "function main()\n    require(os.getenv(\"GH_DEMO_SCREEN\") or "
               "\"demo.listscreen\").show()\nend\n";
        app::ContentPacker::Options pack;
        pack.source = src;
        pack.out = Scratch() / "packed";
        app::ContentPacker(pack).Run();
        // The host starts by bringing its cache up to date from the resource server.
        server = new app::StaticServer(Scratch() / "packed" / "server");
        server->Start("127.0.0.1", 0);
        updatetest::PointAt(Scratch() / "packed" / "package", server->BaseUrl());
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    // Frames count from the end of the start-up, so every run draws the same frame.
    static std::string Frames(int n) {
        return "--frames-after-startup " + std::to_string(n) + " --timeout 60";
    }
    static app::StaticServer* server;
    fs::path Shoot(const std::string& screen, const std::string& name,
                   const std::string& extra = Frames(10)) {
        fs::path shot = Scratch() / (name + ".png");
        int status = 0;
        std::string out =
            testsupport::RunCommand(std::string(GH_GAMEHOST_EXE) + " run --package " +
                                        (Scratch() / "packed" / "package").string() + " --data " +
                                        (Scratch() / ("data-" + name)).string() + " --screen " +
                                        screen + " --screenshot " + shot.string() + " " + extra,
                                    &status);
        EXPECT_EQ(status, 0) << out;
        return shot;
    }
};

app::StaticServer* ListScreen::server = nullptr;

TEST_F(ListScreen, WideScreen) {
    ExpectLooksLike(Shoot("960x1280", "list_wide"), "list_wide");
}

TEST_F(ListScreen, TallScreen) {
    ExpectLooksLike(Shoot("720x1560", "list_tall"), "list_tall");
}

// A fling recorded as a pointer session, replayed in a window (SDL's offscreen display, so the
// test needs no screen): the list has moved on and rebound its rows.
TEST_F(ListScreen, AReplayedFlingInAWindowScrollsTheList) {
    fs::path session = Scratch() / "fling.txt";
    std::ofstream(session) << "# a fling upwards\n25 down 360 300\n"
                           << "26 move 360 360\n27 move 360 480\n28 move 360 600\n"
                           << "29 move 360 720\n30 move 360 840\n30 up 360 840\n";
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    fs::path shot =
        Shoot("720x1280", "list_fling", "--window " + Frames(60) + " --input " + session.string());
    ::unsetenv("SDL_VIDEODRIVER");
    ExpectLooksLike(shot, "list_fling");
}

// The demo's widget page early and after its animations have run a while: the bar has filled,
// the number has rolled to 7, the cards have paged and the marker has turned.
TEST_F(ListScreen, WidgetPageAtTwoFrames) {
    ::setenv("GH_DEMO_SCREEN", "demo.widgetscreen", 1);
    fs::path early = Shoot("720x1280", "widgets_5", Frames(5));
    fs::path late = Shoot("720x1280", "widgets_75", Frames(75));
    ::unsetenv("GH_DEMO_SCREEN");
    ExpectLooksLike(early, "widgets_5");
    ExpectLooksLike(late, "widgets_75");
}

// The header's Effects button opens the page of effects; once the spotlight has closed in,
// its hole shows the button it points at while the rest of the page is dimmed.
TEST_F(ListScreen, TheEffectsPageOpensFromTheHeader) {
    fs::path session = Scratch() / "effects.txt";
    std::ofstream(session) << "5 down 611 1210\n6 up 611 1210\n";
    fs::path shot = Shoot("720x1280", "effects_page", Frames(20) + " --input " + session.string());
    auto pixels = ReadPng(shot);
    engine::Color target = pixels->GetPixel(360, 640 + 360 + 30);
    EXPECT_GT(target.b, 0.9f) << "the button, undimmed, through the hole";
    engine::Color corner = pixels->GetPixel(700, 1270);
    EXPECT_LT(corner.r + corner.g + corner.b, 0.2f) << "the page is dimmed outside the hole";
    ExpectLooksLike(shot, "effects_page");
}

// The tapped row's script runs, and the button click sound goes through the audio manager to
// the sound device: the capture holds one click (peak 0.6 at the click volume 0.5) and nothing
// else.
TEST_F(ListScreen, ATapOnARowReachesItsScriptWithTheClickSound) {
    fs::path session = Scratch() / "tap.txt";
    // 440 pixels from the top: the third row.
    std::ofstream(session) << "5 down 200 840\n6 up 200 840\n";
    fs::path capture = Scratch() / "tap.wav";
    int status = 0;
    std::string out = testsupport::RunCommand(
        std::string(GH_GAMEHOST_EXE) + " run --package " +
            (Scratch() / "packed" / "package").string() + " --data " +
            (Scratch() / "data-tap").string() + " " + Frames(10) + " --input " +
            session.string() + " --audio-out " + capture.string(),
        &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("tapped Entry 3"), std::string::npos) << out;

    std::vector<uint8_t> wav = engine::file::ReadAll(capture);
    ASSERT_GT(wav.size(), 44u);
    std::vector<float> samples((wav.size() - 44) / sizeof(float));
    std::memcpy(samples.data(), wav.data() + 44, samples.size() * sizeof(float));
    size_t first = samples.size(), last = 0;
    float peak = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(samples[i]) < 1e-3f) continue;
        first = std::min(first, i);
        last = i;
        peak = std::max(peak, std::abs(samples[i]));
    }
    EXPECT_NEAR(peak, 0.3f, 0.03f);
    ASSERT_LT(first, samples.size()) << "the capture is silent";
    EXPECT_LT((last - first) / 2, 48000u / 8) << "one short click";
}

}  // namespace
