#include <gtest/gtest.h>

#include "MediaTestSupport.h"
#include "engine/core/Node.h"
#include "engine/media/AudioSource.h"

using mediatest::AudioWorld;
using mediatest::Clip;
using mediatest::LargestStep;
using mediatest::Peak;
using mediatest::SoundEnd;

namespace {

// The sine fixtures at peak 0.5 change by at most 2π·440/48000·0.5 ≈ 0.029 per output sample;
// a click is a step well above that.
constexpr float kSmooth = 0.04f;

engine::AudioSource* Source(AudioWorld& w, const std::string& clip) {
    engine::Node* node = engine::Node::Create("speaker");
    auto* source = node->AddComponent<engine::AudioSource>();
    source->SetClip(Clip(clip));
    return source;
}

}  // namespace

// The null device consumes exactly the samples of the time that passed, whatever the rate and
// frame rate, with no drift from rounding each frame.
TEST(NullAudioDevice, MixesTheSamplesOfTheFramesRun) {
    struct Case {
        int fps, rate, frames;
        int64_t mixed;
    } cases[] = {{30, 48000, 7, 11200}, {60, 44100, 13, 9555}, {24, 44100, 5, 9188}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fps);
        engine::Engine engine;
        engine.targetFrameRate = c.fps;
        engine::AudioSystem audio(engine, {"null", c.rate, {}});
        for (int i = 0; i < c.frames; ++i) engine.Step(engine.FixedStep());
        EXPECT_EQ(audio.mixer().FramesMixed(), c.mixed);
    }
}

TEST(Mixer, VolumePitchAndTheEndOfAOneShot) {
    struct Case {
        const char* name;
        float volume, pitch;
        float peak;
        size_t end;  // output frames of sound at 48 kHz
    } cases[] = {
        {"as recorded", 1.0f, 1.0f, 0.5f, 24000},
        {"half volume", 0.5f, 1.0f, 0.25f, 24000},
        {"double pitch is half as long", 1.0f, 2.0f, 0.5f, 12000},
        {"half pitch is twice as long", 1.0f, 0.5f, 0.5f, 48000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioWorld w;
        engine::AudioSource* source = Source(w, "sine440_s16.wav");
        source->SetVolume(c.volume);
        source->SetPitch(c.pitch);
        source->Play();
        EXPECT_TRUE(source->IsPlaying());
        w.Frames(60);
        std::vector<float> left = w.Left();
        EXPECT_NEAR(Peak(left), c.peak, c.peak * 0.01f);
        EXPECT_NEAR(static_cast<double>(SoundEnd(left)), c.end, 4.0);
        EXPECT_FALSE(source->IsPlaying()) << "a one-shot ends by itself";
        EXPECT_EQ(w.audio.mixer().ActiveVoices(), 0u);
    }
}

// Looping in memory or streamed, pausing, resuming, changing the volume and stopping all keep
// the waveform continuous: a player hears no click and no gap. (The WAV holds whole periods,
// so any step at its loop point would be the mixer's.)
TEST(Mixer, NoClicksAtLoopsPausesAndStops) {
    for (const char* file : {"sine440_s16.wav"}) {
        for (bool streamed : {false, true}) {
            SCOPED_TRACE(std::string(file) + (streamed ? " streamed" : " in memory"));
            AudioWorld w;
            engine::AudioSource* source = Source(w, file);
            if (streamed) source->GetClip()->setLoadType(engine::AudioClipLoadType::Streaming);
            source->SetLoop(true);
            source->Play();
            w.Frames(50);  // three loop points
            float time = source->GetTime();
            EXPECT_GT(time, 0.0f);
            EXPECT_LT(time, 0.5f);
            source->Pause();
            w.Frames(1);
            float pausedTime = source->GetTime();
            EXPECT_NEAR(pausedTime, time, 0.004f) << "only the short fade plays on";
            w.Frames(3);
            EXPECT_FALSE(source->IsPlaying());
            EXPECT_EQ(source->GetTime(), pausedTime) << "a pause holds the place";
            size_t pausedAt = w.captured.size();
            source->UnPause();
            w.Frames(5);
            source->SetVolume(0.2f);
            w.Frames(5);
            engine::AudioListener::SetPause(true);  // the whole game, as in the background
            w.Frames(3);
            engine::AudioListener::SetPause(false);
            w.Frames(3);
            source->Stop();
            w.Frames(2);
            std::vector<float> left = w.Left();
            EXPECT_LT(LargestStep(left), kSmooth);
            EXPECT_LT(Peak(left, pausedAt / 2 - 1000, pausedAt / 2), 1e-6f)
                << "silent while paused";
            EXPECT_LT(Peak(left, left.size() - 1600), 1e-6f) << "silent once stopped";
            EXPECT_GT(Peak(left, 0, 20000), 0.45f);
        }
    }
}

// A streamed clip plays the samples of the same clip decoded whole, through its loop points.
TEST(Mixer, StreamingPlaysWhatDecodingWholeGives) {
    for (const char* file : {"sine440_s16.wav", "sine440.ogg", "sine440.m4a"}) {
        SCOPED_TRACE(file);
        std::vector<float> runs[2];
        for (int streamed = 0; streamed < 2; ++streamed) {
            AudioWorld w;
            engine::AudioSource* source = Source(w, file);
            if (streamed) source->GetClip()->setLoadType(engine::AudioClipLoadType::Streaming);
            source->SetLoop(true);
            source->Play();
            w.Frames(40);
            runs[streamed] = w.captured;
        }
        ASSERT_EQ(runs[0].size(), runs[1].size());
        for (size_t i = 0; i < runs[0].size(); ++i)
            ASSERT_NEAR(runs[0][i], runs[1][i], 1e-5f) << "sample " << i;
    }
}
