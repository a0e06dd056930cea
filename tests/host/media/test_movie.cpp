#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/SceneLoader.h"
#include "engine/io/Device.h"
#include "engine/io/Package.h"
#include "engine/media/AudioSystem.h"
#include "engine/media/VideoPlayer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "host/util/Util.h"
#include "support/LogCapture.h"

namespace fs = std::filesystem;

namespace {

// A package whose streaming assets hold the colour movie, on a 720 × 1280 screen with the event
// system, at 30 frames a second.
class MovieTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Device::Overrides o;
        o.screenWidth = 720;
        o.screenHeight = 1280;
        engine::Device::Configure(o);
        fs::create_directories(dir / "assets");
        fs::copy_file(fs::path(GH_FIXTURES) / "media/colours.mp4", dir / "assets/intro.mp4",
                      fs::copy_options::overwrite_existing);
        engine::Package::SetCurrent(engine::Package::Open(dir));
        engine.targetFrameRate = 30;
        engine::SceneLoader::BuildNode(
            nlohmann::json::parse(
                R"({"name": "EventSystem", "components": [{"type": "EventSystem"}]})"),
            nullptr, engine, "test");
    }
    void TearDown() override {
        engine::Package::SetCurrent(nullptr);
        engine::Device::Configure({});
        fs::remove_all(dir);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(engine.FixedStep());
    }
    engine::Node* Overlay() const {
        engine::Node* n = engine.Find("Movie");
        return n && !n->IsDestroyed() ? n : nullptr;
    }

    fs::path dir = fs::temp_directory_path() / ("gh-movie-" + std::to_string(::getpid()));
    engine::Engine engine;
    engine::AudioSystem audio{engine, {}};
};

TEST_F(MovieTest, PlaysFullScreenOverEverythingUntilATouch) {
    host::Util::PlayMovie("intro.mp4");
    Frames(2);
    engine::Node* overlay = Overlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->GetComponent<engine::Canvas>()->sortingOrder, 32767);
    auto* player = overlay->GetChild(0)->GetComponent<engine::VideoPlayer>();
    ASSERT_TRUE(player->IsPlaying());
    engine::Color shown = player->GetTexture()->GetPixel(16, 16);
    EXPECT_GT(shown.r, 0.8f);
    EXPECT_LT(shown.g, 0.2f);

    engine::EventSystem::Current()->PointerDown({100, 100});
    Frames(1);
    EXPECT_EQ(Overlay(), nullptr) << "a touch anywhere ends it";
}

TEST_F(MovieTest, EndsByItselfAndRefusesNamesOutsideTheStreamingAssets) {
    host::Util::PlayMovie("intro.mp4");
    Frames(20);
    EXPECT_NE(Overlay(), nullptr);
    Frames(20);
    EXPECT_EQ(Overlay(), nullptr) << "the one-second movie is over";

    testsupport::LogCapture log;
    host::Util::PlayMovie("../secret.mp4");
    host::Util::PlayMovie("missing.mp4");
    Frames(3);
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_EQ(log.Texts(engine::LogLevel::Warning).size(), 2u);
}

}  // namespace
