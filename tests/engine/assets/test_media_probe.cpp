/*
 * Checks that AudioClip::Probe and VideoClip::Probe read length and shape out of container
 * headers. The inputs are tiny files assembled in memory by helpers, so the expected figures
 * follow from the numbers passed in. Each probe gets the bytes, an extension that selects the
 * format, and a label that must begin any error message. For both kinds of media one test covers
 * good input and another covers refusals.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetTestFiles.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/VideoClip.h"

namespace engine {
namespace {

using namespace assettest;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Frame length in bytes is 144 * bit rate / sample rate for MPEG 1 layer III, here 417.96 rounded
// down. MPEG 2 uses 72 in place of 144, which gives 208.98 and so 208.
constexpr uint32_t kMpeg1Layer3Stereo = 0xfffb9000;  // 128 kbit/s, 44.1 kHz: 417-byte frames
constexpr uint32_t kMpeg1Layer3Mono = 0xfffb90c0;
constexpr uint32_t kMpeg2Layer3Mono = 0xfff380c0;  // 64 kbit/s, 22.05 kHz: 208-byte frames

// Joins identical frames without gaps. The length has to agree with the header, because that is
// where a reader expects the next frame to start.
Bytes Frames(uint32_t header, size_t length, int count) {
    Bytes out;
    for (int i = 0; i < count; ++i) {
        Bytes f = Mp3Frame(header, length);
        out.insert(out.end(), f.begin(), f.end());
    }
    return out;
}

// One good input and its expected probe. Samples are counted per channel, so length is samples /
// frequency whatever the channel count; the extension may carry a dot and capitals.
struct AudioCase {
    const char* what;
    Bytes bytes;
    const char* extension;
    int channels;
    int frequency;
    int64_t samples;
};

TEST(AudioProbe, ReadsShapeAndLengthFromHeaders) {
    const uint32_t serial = 0x1234;
    // The Vorbis row ends with a page of another serial, whose 999999 must be ignored in favour of
    // 88200. Opus subtracts its pre-skip: 48312 - 312 = 48000. Ten MP3 frames of 1152 samples make
    // 11520. The Xing row has only two sound frames, but its header claims 100, so 115200 wins;
    // the Info row carries no count, so the three frames after it are counted.
    const AudioCase cases[] = {
        {"wav", Wav(2, 22050, 2205), "wav", 2, 22050, 2205},
        {"wav with an odd-sized chunk before the format", Wav(1, 8000, 800, "odd"), ".WAV", 1, 8000,
         800},
        {"vorbis: the last page of the stream gives the length",
         Concat({OggPage(0, serial, 0, VorbisIdentification(2, 44100)),
                 OggPage(4096, serial, 1, Bytes(300, 1)), OggPage(88200, serial, 2, Bytes(40, 2)),
                 OggPage(999999, serial + 1, 0, Bytes(10, 3))}),
         "ogg", 2, 44100, 88200},
        {"opus counts at 48 kHz after its pre-skip",
         Concat({OggPage(0, serial, 0, OpusHead(1, 312)), OggPage(48312, serial, 1, Bytes(50, 0))}),
         "ogg", 1, 48000, 48000},
        {"mp3 after an ID3v2 tag, frames counted",
         Concat({Id3v2(600), Frames(kMpeg1Layer3Stereo, 417, 10)}), "mp3", 2, 44100, 11520},
        {"mp3 whose Xing header gives the frame count",
         Concat({Mp3Frame(kMpeg1Layer3Stereo, 417, "Xing", 36, 100),
                 Frames(kMpeg1Layer3Stereo, 417, 2)}),
         "mp3", 2, 44100, 115200},
        {"mp3 whose Info frame is not sound",
         Concat({Mp3Frame(kMpeg1Layer3Mono, 417, "Info", 21), Frames(kMpeg1Layer3Mono, 417, 3)}),
         "mp3", 1, 44100, 3 * 1152},
        {"mpeg 2 layer III has 576 samples a frame", Frames(kMpeg2Layer3Mono, 208, 5), "mp3", 1,
         22050, 5 * 576},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        nlohmann::ordered_json probe;
        ASSERT_NO_THROW(probe = AudioClip::Probe(c.bytes, c.extension, "clip"));
        EXPECT_EQ(probe["channels"], c.channels);
        EXPECT_EQ(probe["frequency"], c.frequency);
        EXPECT_EQ(probe["samples"], c.samples);
        EXPECT_DOUBLE_EQ(probe["length"].get<double>(), double(c.samples) / c.frequency);
    }
}

TEST(AudioProbe, RefusesWhatItCannotMeasure) {
    Bytes wav = Wav(2, 8000, 10);
    // The RIFF header takes 12 bytes and the format chunk 24, so the copy stops just before the
    // data chunk.
    Bytes noData(wav.begin(), wav.begin() + 36);
    // The valid WAVE bytes under "flac" show that the extension decides, not the content. The FLAC
    // literal is split because F is a hex digit and would otherwise join the escape.
    const struct {
        const char* what;
        Bytes bytes;
        const char* extension;
        const char* message;
    } cases[] = {
        {"riff without wave data", noData, "wav", "no \"data\" chunk"},
        {"ogg that is flac",
         Concat({OggPage(0, 1, 0,
                         ToBytes("\x7f"
                                 "FLAC"))}),
         "ogg", "neither Vorbis nor Opus"},
        {"mp3 of noise", Bytes(2000, 0x55), "mp3", "no MPEG audio frame"},
        {"unknown extension", wav, "flac", "unknown audio format"},
        {"empty", {}, "wav", "not a RIFF WAVE file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            AudioClip::Probe(c.bytes, c.extension, "bundle.u3dres:sound/x");
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_THAT(e.what(), StartsWith("bundle.u3dres:sound/x: "));
            EXPECT_THAT(e.what(), HasSubstr(c.message));
        }
    }
}

TEST(VideoProbe, ReadsDurationAndTheFirstVideoTrack) {
    // 2500 units at 1000 per second are 2.5 s. The sound track must be skipped and the second
    // video track must not replace the size of the first.
    Bytes mp4 = Mp4({MovieHeader(1, 1000, 2500), Track("soun", 0, 0), Track("vide", 640, 360),
                     Track("vide", 16, 16)});
    auto probe = VideoClip::Probe(mp4, ".mp4", "v");
    EXPECT_EQ(probe["format"], "mp4");
    EXPECT_DOUBLE_EQ(probe["length"].get<double>(), 2.5);
    EXPECT_EQ(probe["width"], 640);
    EXPECT_EQ(probe["height"], 360);

    auto audioOnly =
        VideoClip::Probe(Mp4({MovieHeader(0, 44100, 44100), Track("soun", 0, 0)}), "mov", "v");
    EXPECT_DOUBLE_EQ(audioOnly["length"].get<double>(), 1.0);
    // A movie without a video track is accepted, with a width of 0.
    EXPECT_EQ(audioOnly["width"], 0);
}

TEST(VideoProbe, RefusesOtherContainersAndMissingHeaders) {
    Bytes whole = Mp4({MovieHeader(0, 600, 600), Track("vide", 8, 8)});
    // A movie box whose end is cut off counts as missing rather than being read in part. A time
    // scale of 0 must be refused because the duration is divided by it.
    const struct {
        const char* what;
        Bytes bytes;
        const char* extension;
        const char* message;
    } cases[] = {
        {"webm", Bytes{0x1a, 0x45, 0xdf, 0xa3}, "webm", "'webm'"},
        {"no movie box", Box("ftyp", Bytes(8, 0)), "mp4", "no movie box"},
        {"movie box cut short", Bytes(whole.begin(), whole.end() - 40), "mp4", "no movie box"},
        {"zero time scale", Mp4({MovieHeader(0, 0, 10)}), "mp4", "time scale of 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            VideoClip::Probe(c.bytes, c.extension, "b.u3dres:video/x");
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_THAT(e.what(), StartsWith("b.u3dres:video/x: "));
            EXPECT_THAT(e.what(), HasSubstr(c.message));
        }
    }
}

}  // namespace
}  // namespace engine
