/*
 * Drives the audio manager frame by frame and checks its sound and music switches, music sets,
 * one-shots, loops and video playback. Clips are generated in memory and handed over by counting
 * loaders, while a tap on the audio output keeps the samples for measuring volume and length. The
 * preferences must be set before Manager() runs, since it steps one frame for the start hook and
 * then calls Initialize. From there a test calls the manager, advances time with Frames, and looks
 * at the players, the samples, the load counts or the log.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/io/Preferences.h"
#include "engine/media/AudioSystem.h"
#include "engine/media/VideoPlayer.h"
#include "engine/media/Voice.h"
#include "engine/mvc/Facade.h"
#include "host/media/AudioGameMgr.h"
#include "support/LogCapture.h"

namespace {

using engine::AudioClip;

// A mono 16-bit WAV of a 440 Hz sine at full scale, `seconds` long at 8 kHz.
std::vector<uint8_t> Wav(double seconds) {
    const int rate = 8000;
    auto frames = static_cast<uint32_t>(seconds * rate);
    // The header takes 44 bytes and a mono 16-bit frame takes 2, so 0.2 s gives 1600 frames and
    // 3244 bytes.
    std::vector<uint8_t> w(44 + frames * 2);
    // Writes the low `n` bytes of `v`, lowest byte first, as WAV requires. For example, 8000
    // (0x1F40) in four bytes becomes 40 1F 00 00.
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) w[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    std::memcpy(w.data(), "RIFF", 4);
    // The RIFF size leaves out the 8 bytes of the tag and the size field itself, hence 36 rather
    // than 44 plus the data.
    put(4, 36 + frames * 2, 4);
    std::memcpy(w.data() + 8, "WAVEfmt ", 8);
    // The format chunk is 16 bytes long and describes PCM (1) with one channel (1).
    put(16, 16, 4);
    put(20, 1, 2);
    put(22, 1, 2);
    put(24, rate, 4);
    // Bytes per second, 16000 here, followed by 2 bytes per frame and 16 bits per sample. The
    // three must agree with the sample rate and channel count above.
    put(28, rate * 2, 4);
    put(32, 2, 2);
    put(34, 16, 2);
    std::memcpy(w.data() + 36, "data", 4);
    put(40, frames * 2, 4);
    // A sample goes through int16_t first, because converting a negative floating-point value
    // straight to an unsigned type is undefined. The second cast then keeps its bit pattern.
    for (uint32_t i = 0; i < frames; ++i)
        put(44 + i * 2,
            static_cast<uint16_t>(
                static_cast<int16_t>(32767 * std::sin(2 * M_PI * 440 * i / rate))),
            2);
    return w;
}

// The manager on a root object at 30 frames per second, its clips served from memory with a
// count of every load, and the null device's output kept.
class AudioGameMgrTest : public ::testing::Test {
public:
    void SetUp() override {
        engine.targetFrameRate = 30;
        // Both switches start on. The table test stores its own SOUND value before it builds a
        // manager.
        engine::Preferences::SetInt("MUSIC", 1);
        engine::Preferences::SetInt("SOUND", 1);
        audio.SetTap([this](std::span<const float> b) {
            // The output is interleaved stereo, so every second value, starting at 0, is the left
            // channel.
            for (size_t i = 0; i < b.size(); i += 2) left.push_back(b[i]);
        });
        // Maps a path to a length in seconds. A path that is not listed makes the loader return
        // null, which is how a missing clip is produced.
        clips = {{"a", 0.2},     {"b", 0.3}, {"c", 0.4},     {"Audio/Sound/ui_1001.mp3", 0.5},
                 {"x", 0.6},     {"y", 0.7}, {"loop", 0.25}, {"half", 0.5},
                 {"short", 0.49}};
    }
    void TearDown() override { engine::mvc::Facade::ResetInstance(); }

    // Builds the manager on whatever node `main` points to. The loaders go in before the first
    // frame and before Initialize, so nothing can ask for a clip without them. They capture the
    // fixture, which therefore has to outlive the manager.
    host::AudioGameMgr* Manager() {
        auto* mgr = main->AddComponent<host::AudioGameMgr>();
        mgr->SetLoaders({[this](const std::string& path) -> std::shared_ptr<AudioClip> {
                             // Counted before the lookup, so a request for a missing clip counts
                             // as a load too.
                             ++loads[path];
                             auto it = clips.find(path);
                             if (it == clips.end()) return nullptr;
                             return AudioClip::Load(Wav(it->second), "wav", path);
                         },
                         [](const std::string& path) -> std::shared_ptr<engine::VideoClip> {
                             if (path != "Video/colours.mp4") return nullptr;
                             std::ifstream in(std::string(GH_FIXTURES) + "/media/colours.mp4",
                                              std::ios::binary);
                             std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
                             return engine::VideoClip::Load(bytes, "mp4", path);
                         },
                         [this](const std::string&) { return videoTemplate; }});
        Frames(1);  // its start hook
        mgr->Initialize();
        return mgr;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(engine.FixedStep());
    }
    // The path of the clip on the music channel.
    std::string Track(host::AudioGameMgr* mgr) {
        // An empty result means either no clip or a channel that is not playing, so a paused track
        // also reads as "".
        auto clip = mgr->MusicPlayer()->GetClip();
        return clip && mgr->MusicPlayer()->IsPlaying() ? clip->source() : "";
    }
    // When each track of the music channel began, in seconds of game time.
    std::vector<std::pair<std::string, float>> Tracks(host::AudioGameMgr* mgr, int frames) {
        std::vector<std::pair<std::string, float>> seen;
        // Samples before stepping, so the first entry is what plays right now. An entry is added
        // only when the path changes, which means a track that follows itself is not seen as a new
        // one.
        for (int i = 0; i < frames; ++i) {
            std::string now = Track(mgr);
            if (seen.empty() || seen.back().first != now) seen.emplace_back(now, engine.time);
            Frames(1);
        }
        return seen;
    }
    // The clips are sines at full scale, so for a single sound the peak is the volume it was
    // played at: 0.5 in the click case below. Passing `from` leaves out samples recorded earlier.
    float Peak(size_t from = 0) const {
        float peak = 0;
        for (size_t i = from; i < left.size(); ++i) peak = std::max(peak, std::abs(left[i]));
        return peak;
    }
    // Index just past the last audible sample, found by walking back over the silence at the end;
    // 0 if nothing was heard.
    size_t SoundEnd() const {
        size_t end = left.size();
        while (end > 0 && std::abs(left[end - 1]) < 1e-4f) --end;
        return end;
    }

    engine::Engine engine;
    // Declared after `engine` because it is built on it, and members are initialised in
    // declaration order.
    engine::AudioSystem audio{engine, {}};
    engine::Node* main = engine::Node::Create("Main");
    std::map<std::string, double> clips;
    std::map<std::string, int> loads;
    std::vector<float> left;
    // A full-screen player over black, with its sound on a child, as the content ships it.
    std::shared_ptr<engine::Template> videoTemplate = engine::Template::Parse(R"({
        "name": "VideoPlayer",
        "components": [{"type": "RawImage"}, {"type": "VideoPlayer"}],
        "children": [{"name": "Sound", "components": [{"type": "AudioSource"}]}]})",
                                                                              "video.prefab");
};

// Frame arithmetic below: 30 frames per second, so a track of 0.2 s hands over to the next
// 6 or 7 frames (0.2 or 0.233 s) after it began.
TEST_F(AudioGameMgrTest, EdgeCasesOfTheSwitchesTheMusicAndTheSounds) {
    using Mgr = host::AudioGameMgr;
    constexpr float kFrame = 1.0f / 30;
    struct Case {
        const char* name;
        int soundStored;  // "SOUND" before the start hook
        // The cases reach the fixture through this reference rather than through `this`, which is
        // why its members are public.
        std::function<void(AudioGameMgrTest&, Mgr*)> run;
    } cases[] = {
        // --- the sound switch ---
        {"SOUND stored as 0: no one-shot, no click, and a new loop starts silent", 0,
         [](AudioGameMgrTest& t, Mgr* mgr) {
             mgr->PlaySound("a", 1, 1);
             mgr->PlayButClickSound("");
             // Unlike a one-shot, a loop asked for while sound is off is still created and runs at
             // volume 0, so that switching sound on can make it audible.
             mgr->PlayLoopSound("rain", "loop", 0.8f);
             t.Frames(10);
             EXPECT_EQ(t.Peak(), 0.0f);
             EXPECT_EQ(t.loads.count("a"), 0u) << "a refused sound loads nothing";
             ASSERT_TRUE(mgr->HasLoop("rain"));
             EXPECT_EQ(mgr->LoopPlayer("rain")->GetVolume(), 0.0f);
             EXPECT_TRUE(mgr->LoopPlayer("rain")->IsPlaying());
         }},
        {"turning sound on sets every loop to full volume and is stored", 0,
         [](AudioGameMgrTest& t, Mgr* mgr) {
             mgr->PlayLoopSound("rain", "loop", 0.8f);
             mgr->PlayLoopSound("wind", "loop", 0.3f);
             mgr->SetSEnable(true);
             // The volumes asked for, 0.8 and 0.3, are not restored: switching on sets both loops
             // to 1.
             EXPECT_EQ(mgr->LoopPlayer("rain")->GetVolume(), 1.0f);
             EXPECT_EQ(mgr->LoopPlayer("wind")->GetVolume(), 1.0f);
             EXPECT_EQ(engine::Preferences::GetInt("SOUND"), 1);
             t.Frames(12);  // past the clip's end: the loop goes on
             // Looks at the last frame alone: at 30 frames per second, 1600 samples are one frame
             // of the 48 kHz output.
             EXPECT_GT(t.Peak(t.left.size() - 1600), 0.9f);
             mgr->StopLoopSound("rain");
             EXPECT_FALSE(mgr->HasLoop("rain"));
             // Only the player of "rain" is idle, as "wind" is still playing on its own.
             EXPECT_EQ(mgr->IdlePlayers(), 1u) << "its player went back to the pool";
         }},
        // --- music sets ---
        {"a|b|c plays a, b, c, then a again, each for its own length", 1,
         [](AudioGameMgrTest& t, Mgr* mgr) {
             mgr->PlayMusicSet("a|b|c", 0.7f);
             // 45 frames are 1.5 s. The fifth track begins after 0.2 + 0.3 + 0.4 + 0.2 = 1.1 s
             // plus at most one frame per handover, about 1.23 s, so it falls within the window.
             // It is needed because the start of a track marks the end of the one before.
             auto tracks = t.Tracks(mgr, 45);
             ASSERT_GE(tracks.size(), 5u);
             const char* order[] = {"a", "b", "c", "a"};
             float length[] = {0.2f, 0.3f, 0.4f, 0.2f};
             for (int i = 0; i < 4; ++i) {
                 SCOPED_TRACE(i);
                 EXPECT_EQ(tracks[i].first, order[i]);
                 // A track hands over in the first frame at or after its end.
                 float played = tracks[i + 1].second - tracks[i].second;
                 EXPECT_GE(played, length[i] - 1e-4f);
                 EXPECT_LT(played, length[i] + kFrame);
             }
             EXPECT_EQ(mgr->MusicPlayer()->GetVolume(), 0.7f);
             // The channel loops even while a set plays, so a clip does not stop by itself at a
             // handover.
             EXPECT_TRUE(mgr->MusicPlayer()->GetLoop());
         }},
        {"a set chosen while music is off is recorded and starts from its first track on", 1,
         [](AudioGameMgrTest& t, Mgr* mgr) {
             mgr->SetMEnable(false);
             EXPECT_EQ(engine::Preferences::GetInt("MUSIC"), 0);
             mgr->PlayMusicSet("b|c", 0.5f);
             t.Frames(3);
             EXPECT_EQ(t.Track(mgr), "");
             mgr->SetMEnable(true);
             // The track is there without a frame in between, so switching on starts it within the
             // call. Its volume is then 1, not the 0.5 given with the set.
             EXPECT_EQ(t.Track(mgr), "b");
             EXPECT_EQ(mgr->MusicPlayer()->GetVolume(), 1.0f);
         }},
        {"BackMusic after X then Y plays X; again plays Y", 1,
         [](AudioGameMgrTest& t, Mgr* mgr) {
             mgr->PlayMusic("x", 1);
             mgr->PlayMusic("y", 1);
             EXPECT_EQ(t.Track(mgr), "y");
             // Going back swaps the current and the previous track, so a second call returns to
             // where the first one started.
             mgr->BackMusic();
             EXPECT_EQ(t.Track(mgr), "x");
             mgr->BackMusic();
             EXPECT_EQ(t.Track(mgr), "y");
         }},
        {"a set whose first clip is missing keeps the music playing", 1,
         [](AudioGameMgrTest& t, Mgr* mgr) {
             mgr->PlayMusic("x", 1);
             testsupport::LogCapture log;
             // The set is given up at its first clip: "a" exists but is not tried, and "x" plays
             // on.
             mgr->PlayMusicSet("nowhere|a", 1);
             EXPECT_EQ(t.Track(mgr), "x");
             EXPECT_TRUE(log.Has("audio clip 'nowhere' is not in any bundle; it plays nothing"));
         }},
        {"pausing keeps the place of the music, stopping ends it", 1,
         [](AudioGameMgrTest& t, Mgr* mgr) {
             mgr->PlayMusic("y", 1);
             t.Frames(5);
             mgr->PauseMusic();
             float at = mgr->MusicPlayer()->GetTime();
             // One second is longer than the 0.7 s clip, so a position that kept running would
             // have moved visibly from `at`.
             t.Frames(30);
             EXPECT_FALSE(mgr->MusicPlayer()->IsPlaying());
             EXPECT_NEAR(mgr->MusicPlayer()->GetTime(), at, 0.01f);
             mgr->StopMusic();
             EXPECT_EQ(mgr->MusicPlayer()->GetTime(), 0.0f);
         }},
        // --- one-shots ---
        {"an empty click plays the default click sound at volume 0.5", 1,
         [](AudioGameMgrTest& t, Mgr* mgr) {
             mgr->PlayButClickSound("");
             t.Frames(20);
             EXPECT_EQ(t.loads["Audio/Sound/ui_1001.mp3"], 1);
             EXPECT_NEAR(t.Peak(), 0.5f, 0.005f);
         }},
        // 0.49 s is 14.7 frames: not on a frame boundary, where float time could go either way.
        {"a one-shot of 0.49 s hands its player back at its 15th frame", 1,
         [](AudioGameMgrTest& t, Mgr* mgr) {
             mgr->PlaySound("short", 1, 1);
             int freedAt = 0;
             // The condition on `freedAt` ends the loop at the first frame with an idle player. If
             // none turns up in 20 frames, it stays 0 and the check fails.
             for (int frame = 1; frame <= 20 && !freedAt; ++frame) {
                 t.Frames(1);
                 if (mgr->IdlePlayers() == 1) freedAt = frame;
             }
             EXPECT_EQ(freedAt, 15);
             mgr->PlaySound("a", 1, 1);
             EXPECT_EQ(mgr->IdlePlayers(), 0u) << "the idle player is reused";
         }},
        {"time scale 0.5 and volume 0.5 stop the sound halfway at half its peak", 1,
         [](AudioGameMgrTest& t, Mgr* mgr) {
             // Building the manager has already run a frame and recorded its samples, so the sound
             // is measured from this index on.
             size_t from = t.left.size();
             mgr->PlaySound("half", 0.5f, 0.5f);
             // A full second, long enough for the whole 0.5 s clip, so a sound that was not cut
             // short would show up as 24000 samples instead of about 12800.
             t.Frames(30);
             EXPECT_NEAR(t.Peak(from), 0.5f, 0.005f);
             // 0.25 s is 7.5 frames: the player is stopped at the 8th, 1600 samples a frame.
             double played = static_cast<double>(t.SoundEnd() - from);
             EXPECT_NEAR(played, 8 * 1600, 1600 + engine::Voice::kRampFrames);
         }},
        {"the application in the background is silent and resumes where it was", 1,
         [](AudioGameMgrTest& t, Mgr* mgr) {
             mgr->PlayMusic("y", 1);
             t.Frames(3);
             t.engine.SetApplicationPaused(true);
             // One frame passes before measuring, so that output from the moment of pausing is not
             // taken for sound in the background.
             t.Frames(1);
             size_t from = t.left.size();
             float at = mgr->MusicPlayer()->GetTime();
             t.Frames(30);
             EXPECT_EQ(t.Peak(from), 0.0f);
             EXPECT_NEAR(mgr->MusicPlayer()->GetTime(), at, 0.01f);
             t.engine.SetApplicationPaused(false);
             t.Frames(3);
             EXPECT_GT(t.Peak(t.left.size() - 1600), 0.9f);
         }},
        {"the same clip loaded twice is read from its bundle once", 1,
         [](AudioGameMgrTest& t, Mgr* mgr) {
             auto first = mgr->Load("a");
             mgr->PlaySound("a", 1, 1);
             // Equal pointers show that the clip itself is shared, and the count of 1 that
             // PlaySound used the same one.
             EXPECT_EQ(mgr->Load("a"), first);
             EXPECT_EQ(t.loads["a"], 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored before Manager() runs the start hook, which reads it. MUSIC is not set again
        // here, so a case that turns music off has to turn it back on before it ends.
        engine::Preferences::SetInt("SOUND", c.soundStored);
        engine::Node* node = engine::Node::Create("Main");
        main = node;
        left.clear();
        loads.clear();
        host::AudioGameMgr* mgr = Manager();
        c.run(*this, mgr);
        // The node goes at once and the facade is reset after it, so the next case does not meet
        // the manager of this one.
        engine::Object::DestroyImmediate(node);
        engine::mvc::Facade::ResetInstance();
    }
}

// The music pauses for the video and goes on after it; the callback runs once, and a paused
// video closes within a frame exactly as one that ended.
TEST_F(AudioGameMgrTest, AVideoPausesTheMusicAndEndsOnce) {
    for (bool pauseEarly : {false, true}) {
        SCOPED_TRACE(pauseEarly ? "paused by the script" : "played to its end");
        engine::Node* node = engine::Node::Create("Main");
        main = node;
        host::AudioGameMgr* mgr = Manager();
        mgr->PlayMusic("y", 1);
        // The callback holds a reference to this counter, which stays valid because the node is
        // destroyed before the loop body ends.
        int called = 0;
        mgr->ShowVideo("Video/colours.mp4", [&] { ++called; });
        ASSERT_NE(mgr->VideoInstance(), nullptr);
        Frames(2);
        EXPECT_FALSE(mgr->MusicPlayer()->IsPlaying()) << "paused once the video is prepared";
        auto* player = mgr->VideoInstance()->GetComponent<engine::VideoPlayer>();
        EXPECT_TRUE(player->IsPlaying());
        int closedAfter = 0;
        if (pauseEarly) {
            // Seven frames in, the one-second movie is far from its end, so the close that follows
            // comes from the pause.
            Frames(5);
            mgr->PausePlayVideo();
            while (mgr->VideoInstance() && closedAfter < 5) {
                Frames(1);
                ++closedAfter;
            }
            EXPECT_EQ(closedAfter, 1);
        } else {
            // The limit of 60 frames keeps a video that does not close from hanging the test; the
            // check after the loop then fails instead.
            while (mgr->VideoInstance() && closedAfter < 60) {
                Frames(1);
                ++closedAfter;
            }
            EXPECT_NEAR(closedAfter, 30, 2) << "the movie is one second long";
        }
        EXPECT_EQ(mgr->VideoInstance(), nullptr);
        EXPECT_EQ(called, 1);
        EXPECT_TRUE(mgr->MusicPlayer()->IsPlaying()) << "the music resumes";
        // Ten more frames give a second callback the chance to show itself.
        Frames(10);
        EXPECT_EQ(called, 1);
        mgr->StopPlayVideo();  // nothing shown: nothing happens
        engine::Object::DestroyImmediate(node);
        engine::mvc::Facade::ResetInstance();
    }
}

// A video that cannot play closes at once with its callback rather than leaving a black screen.
TEST_F(AudioGameMgrTest, AMissingVideoClosesWithAWarning) {
    host::AudioGameMgr* mgr = Manager();
    testsupport::LogCapture log;
    int called = 0;
    mgr->ShowVideo("Video/none.mp4", [&] { ++called; });
    Frames(3);
    EXPECT_EQ(mgr->VideoInstance(), nullptr);
    EXPECT_EQ(called, 1);
    EXPECT_TRUE(log.Has("video clip 'Video/none.mp4' is not in any bundle"));

    // The template loader reads this member when it is called, so clearing it now affects the
    // existing manager. A missing template throws, whereas a missing clip only warns and closes,
    // and no instance is left behind in either case.
    videoTemplate = nullptr;
    EXPECT_THROW(mgr->ShowVideo("Video/colours.mp4", nullptr), std::runtime_error);
    EXPECT_EQ(mgr->VideoInstance(), nullptr);
}

}  // namespace
