#include <gtest/gtest.h>

#include <cmath>

#include "MediaTestSupport.h"
#include "engine/media/AudioDecoder.h"
#include "engine/media/VideoDecoder.h"
#include "engine/media/Voice.h"

using mediatest::Clip;
using mediatest::Fixture;

namespace {

// Rising zero crossings per second of the left channel.
double ToneFrequency(const engine::PcmBuffer& pcm) {
    int crossings = 0;
    int64_t first = -1, last = -1;
    for (int64_t i = 1; i < pcm.FrameCount(); ++i) {
        if (pcm.samples[(i - 1) * 2] < 0 && pcm.samples[i * 2] >= 0) {
            if (first < 0) first = i;
            last = i;
            ++crossings;
        }
    }
    return crossings > 1 ? (crossings - 1) * static_cast<double>(pcm.rate) / (last - first) : 0;
}

}  // namespace

// Every format the packer accepts decodes to the tone it holds, from memory. Lossy codecs
// may keep a little padding: the tolerance is their frame size, well under what a listener
// would notice at a loop.
TEST(AudioDecoding, EachFormatGivesTheEncodedToneAndLength) {
    struct Case {
        const char* file;
        int rate;
        int64_t frames;
        int64_t tolerance;
        int64_t headerTolerance;  // the packer's count, read from headers only
    } cases[] = {
        {"sine440_s16.wav", 44100, 22050, 0, 0},
        {"sine440_f32.wav", 44100, 22050, 0, 0},
        // The frame count of an MP3 includes the encoder's delay and padding.
        {"sine440.mp3", 44100, 22050, 1152, 2 * 1152},
        {"sine440.ogg", 44100, 22050, 256, 0},
        {"sine440_opus.ogg", 48000, 24000, 0, 0},
        {"sine440.m4a", 44100, 22050, 1024, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto clip = Clip(c.file);
        std::shared_ptr<const engine::PcmBuffer> pcm = clip->Decoded();
        EXPECT_EQ(pcm->rate, c.rate);
        EXPECT_EQ(clip->frequency(), c.rate);
        EXPECT_NEAR(static_cast<double>(pcm->FrameCount()), c.frames, c.tolerance);
        EXPECT_NEAR(static_cast<double>(clip->samples()), c.frames, c.headerTolerance)
            << "the header's count agrees with the decoder's";
        EXPECT_NEAR(ToneFrequency(*pcm), 440.0, 2.0);
        // RMS rather than peak: a lossy codec rings where the tone starts and stops, and its
        // padding is a little silence (a -3 dB mistake would read 0.25).
        double sum = 0;
        for (float v : pcm->samples) sum += double{v} * v;
        EXPECT_NEAR(std::sqrt(sum / pcm->samples.size()), 0.5 / std::sqrt(2.0), 0.03);
        EXPECT_EQ(clip->Decoded().get(), pcm.get()) << "decoded once";
    }
}

// A clip whose payload is cut or overwritten fails with an error that names the asset, both
// when the headers are read and when the sound is decoded.
TEST(AudioDecoding, DamagedPayloadsAreErrorsNamingTheAsset) {
    std::vector<uint8_t> garbage(4096, 0x5a);
    auto payload = std::make_shared<const std::vector<uint8_t>>(garbage);
    try {
        engine::AudioDecoder::DecodeAll(payload, "Audio/Sound/broken.mp3");
        FAIL() << "garbage decoded";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Audio/Sound/broken.mp3"), std::string::npos)
            << e.what();
    }

    std::vector<uint8_t> m4a = Fixture("sine440.m4a");
    m4a.resize(m4a.size() / 3);
    try {
        engine::AudioClip::Load(m4a, "m4a", "Audio/Music/cut.m4a")->Decoded();
        FAIL() << "a cut MP4 loaded";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Audio/Music/cut.m4a"), std::string::npos) << e.what();
    }
}

// Bundles come from a server: a payload cut short or with bytes overwritten decodes what it
// can or fails with an error, in memory, streamed and as a movie, never worse.
TEST(AudioDecoding, CutAndOverwrittenPayloadsNeverCrash) {
    for (const char* file : {"sine440.mp3", "sine440.ogg", "sine440_opus.ogg", "sine440.m4a",
                             "sine440_s16.wav", "colours.mp4"}) {
        SCOPED_TRACE(file);
        std::vector<uint8_t> original = Fixture(file);
        for (int variant = 0; variant < 8; ++variant) {
            std::vector<uint8_t> bytes = original;
            if (variant < 4) {
                bytes.resize(bytes.size() * (variant + 1) / 5);
            } else {
                for (size_t i = 16 + variant; i < bytes.size(); i += 97 + variant) bytes[i] ^= 0x5a;
            }
            auto payload = std::make_shared<const std::vector<uint8_t>>(bytes);
            try {
                engine::AudioDecoder::DecodeAll(payload, file);
            } catch (const std::runtime_error&) {
            }
            try {
                engine::Voice voice(std::make_unique<engine::AudioDecoder>(payload, file), 0);
                voice.loop = true;
                std::vector<float> block(2 * 4096);
                for (int i = 0; i < 6 && !voice.Finished(); ++i)
                    voice.MixInto(block.data(), 4096, 48000);
            } catch (const std::runtime_error&) {
            }
            try {
                engine::VideoDecoder video(payload, file);
                for (double t = 0; t < 1.5 && !video.Ended(); t += 0.1) video.Take(t);
            } catch (const std::runtime_error&) {
            }
        }
    }
}
