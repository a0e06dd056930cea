#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include "MediaTestSupport.h"

#include "engine/core/Node.h"
#include "engine/core/SceneLoader.h"
#include "engine/io/Device.h"
#include "engine/media/AudioSource.h"
#include "engine/media/VideoPlayer.h"
#include "engine/render/ScreenRenderer.h"
#include "engine/ui/RawImage.h"
#include "support/LogCapture.h"

using mediatest::AudioWorld;
using mediatest::Fixture;

namespace {

// The movie fixture: a quarter second each of red, green, blue and white at 8 frames a
// second, over a 440 Hz tone.
const char* ColourName(engine::Color c) {
    auto on = [](float v) { return v > 0.8f; };
    auto off = [](float v) { return v < 0.2f; };
    if (on(c.r) && off(c.g) && off(c.b)) return "red";
    if (off(c.r) && on(c.g) && off(c.b)) return "green";
    if (off(c.r) && off(c.g) && on(c.b)) return "blue";
    if (on(c.r) && on(c.g) && on(c.b)) return "white";
    if (off(c.r) && off(c.g) && off(c.b)) return "black";
    return "other";
}

struct Screen {
    explicit Screen(AudioWorld& w) {
        node = engine::Node::Create("Screen");
        image = node->AddComponent<engine::RawImage>();
        player = node->AddComponent<engine::VideoPlayer>();
        sound = engine::Node::Create("Sound", node)->AddComponent<engine::AudioSource>();
        player->playOnAwake = false;
        player->SetClip(
            engine::VideoClip::Load(Fixture("colours.mp4"), "mp4", "Video/colours.mp4"));
        player->SetTargetAudioSource(0, sound);
        player->prepareCompleted = [this](engine::VideoPlayer*) { ++prepared; };
        player->started = [this](engine::VideoPlayer*) { ++started; };
        player->loopPointReached = [this](engine::VideoPlayer*) { ++ended; };
    }
    std::string Shown() const {
        auto texture = player->GetTexture();
        return texture ? ColourName(texture->GetPixel(16, 16)) : "none";
    }
    engine::Node* node;
    engine::RawImage* image;
    engine::VideoPlayer* player;
    engine::AudioSource* sound;
    int prepared = 0, started = 0, ended = 0;
};

}  // namespace

// At 30 frames a second each colour is on screen for the frames whose clock falls in its
// quarter second, in every run alike; the events come once each and the sound plays along.
TEST(VideoPlayer, ShowsEachPictureAtItsTimeIntoAWritableTexture) {
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        AudioWorld w;
        Screen s(w);
        s.player->Play();
        std::vector<std::string> shown;
        for (int frame = 0; frame < 40; ++frame) {
            w.Frames(1);
            shown.push_back(s.Shown());
        }
        // Frame j shows the clock j/30 s: frames 0-7 red (up to 0.233 s), 8-15 green, and so on.
        for (int j = 0; j < 30; ++j) {
            const char* colours[] = {"red", "green", "blue", "white"};
            EXPECT_EQ(shown[j], colours[(j * 4) / 30]) << "frame " << j;
        }
        EXPECT_EQ(s.image->GetTexture(), s.player->GetTexture().get()) << "shown by the raw image";
        EXPECT_EQ(s.prepared, 1);
        EXPECT_EQ(s.started, 1);
        EXPECT_EQ(s.ended, 1);
        EXPECT_FALSE(s.player->IsPlaying());
        EXPECT_EQ(s.player->GetFrame(), 7);
        EXPECT_GT(mediatest::Peak(w.Left(), 0, 30 * 1600), 0.4f) << "its sound track played";
    }
}

// Pausing holds the picture and the sound; playing on continues from there. Preparing again
// announces nothing new.
TEST(VideoPlayer, PauseHoldsThePictureAndPrepareAnnouncesOnce) {
    AudioWorld w;
    Screen s(w);
    s.player->Prepare();
    w.Frames(1);
    EXPECT_TRUE(s.player->IsPrepared());
    EXPECT_FALSE(s.player->IsPlaying());
    s.player->Prepare();
    s.player->Play();
    w.Frames(9);  // clock 0.3 s: green
    s.player->Pause();
    uint64_t version = s.player->GetTexture()->version();
    w.Frames(20);
    EXPECT_EQ(s.Shown(), "green");
    EXPECT_EQ(s.player->GetTexture()->version(), version) << "nothing uploaded while paused";
    EXPECT_FALSE(s.sound->IsPlaying());
    s.player->Play();
    w.Frames(6);  // clock 0.3 to 0.467 s
    EXPECT_EQ(s.Shown(), "green");
    w.Frames(1);
    EXPECT_EQ(s.Shown(), "blue");
    EXPECT_TRUE(s.sound->IsPlaying());
    EXPECT_EQ(s.prepared, 1);
}

// A movie that is not one is an error event and a warning naming it, never a crash.
TEST(VideoPlayer, ADamagedMovieIsAnErrorNamingIt) {
    AudioWorld w;
    engine::Node* node = engine::Node::Create("Screen");
    auto* player = node->AddComponent<engine::VideoPlayer>();
    std::vector<uint8_t> bytes = Fixture("colours.mp4");
    std::string message;
    player->errorReceived = [&](engine::VideoPlayer*, const std::string& m) { message = m; };
    player->url = std::string(GH_FIXTURES) + "/media/sine440.mp3";
    testsupport::LogCapture log;
    player->Play();
    w.Frames(3);
    EXPECT_NE(message.find("sine440.mp3"), std::string::npos) << message;
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_FALSE(log.Texts(engine::LogLevel::Warning).empty());
}

// What reaches the screen: the renderer uploads the texture again whenever a new picture has
// been written into it, so a screenshot at a chosen frame shows that frame's colour.
TEST(VideoPlayer, TheScreenShowsThePictureOfTheFrame) {
    engine::Device::Overrides o;
    o.screenWidth = o.screenHeight = 64;
    engine::Device::Configure(o);
    {
        AudioWorld w;
        engine::Node* root =
            engine::SceneLoader::BuildNode(nlohmann::json::parse(R"({"name": "Root",
          "rect": {}, "components": [{"type": "Canvas"}],
          "children": [{"name": "Movie", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1]},
                        "components": [{"type": "RawImage"}, {"type": "VideoPlayer"}]}]})"),
                                           nullptr, w.engine, "test");
        auto* player = root->GetChild(0)->GetComponent<engine::VideoPlayer>();
        player->SetClip(engine::VideoClip::Load(Fixture("colours.mp4"), "mp4", "colours.mp4"));
        std::unique_ptr<engine::ScreenRenderer> renderer =
            engine::ScreenRenderer::CreateHeadless(64, 64);
        std::vector<std::string> seen;
        for (int frame : {1, 8, 8, 8}) {
            w.Frames(frame);
            renderer->Render(w.engine);
            std::vector<uint8_t> px = renderer->Pixels();
            size_t at = (32 * 64 + 32) * 4;
            seen.push_back(
                ColourName({px[at] / 255.0f, px[at + 1] / 255.0f, px[at + 2] / 255.0f, 1}));
        }
        EXPECT_EQ(seen, (std::vector<std::string>{"red", "green", "blue", "white"}));
    }
    engine::Device::Configure({});
}
