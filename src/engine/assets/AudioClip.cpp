/*
 * Works out the channel count, rate and sample count of an encoded sound from its bytes, and
 * builds clips that keep those bytes undecoded. Probe picks a walker by extension; the walkers
 * read fields through a ByteView, fill a Shape, and throw with the source name when they cannot.
 * Load runs Probe and then takes the payload over, while Track skips Probe and asks an
 * AudioDecoder for the shape. Decoded turns the shared payload into PCM on first use and caches
 * it.
 */
#include "engine/assets/AudioClip.h"

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

#include "engine/assets/ByteView.h"
#include "engine/assets/Extension.h"
#include "engine/media/AudioDecoder.h"

namespace engine {
namespace {

// `samples` counts per channel: one second of 44100 Hz stereo is 44100, not 88200, so samples /
// frequency is the length in seconds.
struct Shape {
    int channels = 0;
    int frequency = 0;
    int64_t samples = 0;
};

[[noreturn]] void Fail(const std::string& source, const std::string& what) {
    throw std::runtime_error(source + ": " + what);
}

// --- WAV --------------------------------------------------------------------------------------

Shape ProbeWav(const ByteView& b, const std::string& source) {
    if (!b.Match(0, "RIFF") || !b.Match(8, "WAVE")) Fail(source, "not a RIFF WAVE file");
    std::optional<Shape> fmt;
    uint64_t blockAlign = 0;
    uint16_t codec = 0;
    std::optional<uint64_t> dataBytes;
    std::optional<int64_t> factSamples;
    // Chunks start after the 12-byte RIFF header. The walk ends once both needed chunks are found,
    // so a "fact" chunk counts only when it comes before that point.
    for (size_t at = 12; b.Has(at, 8) && !(fmt && dataBytes);) {
        uint64_t size = b.LE(at + 4, 4);
        size_t body = at + 8;
        if (b.Match(at, "fmt ") && size >= 16 && b.Has(body, 16)) {
            codec = static_cast<uint16_t>(b.LE(body, 2));
            // A rate above INT_MAX turns negative in this cast and is refused by the check after
            // the loop.
            fmt = Shape{static_cast<int>(b.LE(body + 2, 2)), static_cast<int>(b.LE(body + 4, 4))};
            blockAlign = b.LE(body + 12, 2);
        } else if (b.Match(at, "fact") && b.Has(body, 4)) {
            factSamples = static_cast<int64_t>(b.LE(body, 4));
        } else if (b.Match(at, "data")) {
            // Streamed recordings leave the size unset; what is there is what plays.
            dataBytes = std::min<uint64_t>(size, b.size() - body);
        }
        // A chunk that claims to pass the end is the last one. This test comes after the chunk is
        // read, so a cut-off "data" chunk has already given its length.
        if (size > b.size() - body) break;
        // Chunks are padded to an even length: a size of 5 moves on by 6 bytes.
        at = body + size + (size & 1);
    }
    if (!fmt) Fail(source, "WAVE file has no \"fmt \" chunk");
    if (!dataBytes) Fail(source, "WAVE file has no \"data\" chunk");
    if (fmt->channels <= 0 || fmt->frequency <= 0 || blockAlign == 0)
        Fail(source, "WAVE format chunk gives no channels, rate or block size");
    // In PCM a block is one sample for all channels together, so 176400 bytes of 16-bit stereo
    // (block size 4) make 44100 samples.
    constexpr uint16_t kPcm = 1, kFloat = 3, kExtensible = 0xfffe;
    bool plain = codec == kPcm || codec == kFloat || codec == kExtensible;
    // Compressed codecs carry their length in the "fact" chunk; blocks do not map to samples.
    fmt->samples =
        !plain && factSamples ? *factSamples : static_cast<int64_t>(*dataBytes / blockAlign);
    return *fmt;
}

// --- OGG --------------------------------------------------------------------------------------

struct OggPage {
    size_t header = 0;  // the page's offset
    size_t body = 0;    // where its first packet starts
    size_t end = 0;
    uint64_t granule = 0;
    uint32_t serial = 0;
};

// Gives a page only when all of it lies in the buffer: 27 fixed bytes, one length byte per
// segment, then a body as long as those lengths summed (255, 255 and 10 make 520 bytes).
// LastGranule relies on this to pass over a cut-off final page.
std::optional<OggPage> PageAt(const ByteView& b, size_t at) {
    if (!b.Match(at, "OggS") || !b.Has(at, 27) || b.U8(at + 4) != 0) return std::nullopt;
    size_t segments = b.U8(at + 26);
    if (!b.Has(at + 27, segments)) return std::nullopt;
    size_t length = 0;
    for (size_t i = 0; i < segments; ++i) length += b.U8(at + 27 + i);
    OggPage page{at, at + 27 + segments, 0, b.LE(at + 6, 8),
                 static_cast<uint32_t>(b.LE(at + 14, 4))};
    if (!b.Has(page.body, length)) return std::nullopt;
    page.end = page.body + length;
    return page;
}

// The granule of the stream's last complete page that has one: the position of its final sample.
std::optional<uint64_t> LastGranule(const ByteView& b, uint32_t serial) {
    // All ones marks a page on which no packet ends, so it has no position to report.
    constexpr uint64_t kNoGranule = ~uint64_t{0};
    // Steps back one byte at a time from the last offset where a page header fits. `at` is
    // unsigned, so the test for 0 has to run in the body, before the decrement would wrap it.
    for (size_t at = b.size() >= 27 ? b.size() - 27 : 0;; --at) {
        if (auto page = PageAt(b, at);
            page && page->serial == serial && page->granule != kNoGranule)
            return page->granule;
        if (at == 0) return std::nullopt;
    }
}

Shape ProbeOgg(const ByteView& b, const std::string& source) {
    std::optional<OggPage> first = PageAt(b, 0);
    if (!first) Fail(source, "not an OGG stream");
    size_t p = first->body;
    Shape shape;
    int64_t preSkip = 0;
    if (b.Match(p, "\x01vorbis") && first->end - p >= 16) {
        shape.channels = b.U8(p + 11);
        shape.frequency = static_cast<int>(b.LE(p + 12, 4));
    } else if (b.Match(p, "OpusHead") && first->end - p >= 19) {
        shape.channels = b.U8(p + 9);
        preSkip = static_cast<int64_t>(b.LE(p + 10, 2));
        // Opus always decodes at 48 kHz and counts granules at that rate; the rate in the header
        // only records what the encoder was fed.
        shape.frequency = 48000;
    } else {
        Fail(source, "OGG stream is neither Vorbis nor Opus");
    }
    if (shape.channels <= 0 || shape.frequency <= 0)
        Fail(source, "OGG identification header gives no channels or rate");
    std::optional<uint64_t> granule = LastGranule(b, first->serial);
    if (!granule || *granule > static_cast<uint64_t>(INT64_MAX))
        Fail(source, "OGG stream has no page with a granule position");
    // Opus granules include the pre-skip, which is not played: a granule of 48312 with a pre-skip
    // of 312 leaves 48000 samples, one second. The clamp covers a stream shorter than its
    // pre-skip; Vorbis subtracts 0.
    shape.samples = std::max<int64_t>(0, static_cast<int64_t>(*granule) - preSkip);
    return shape;
}

// --- MP3 --------------------------------------------------------------------------------------

struct Mp3Frame {
    size_t length = 0;
    int samples = 0;  // per frame
    int frequency = 0;
    int channels = 0;
    size_t sideInfo = 0;  // bytes of side information after the header (Layer III)
};

// Decodes the 4-byte frame header and derives the frame's size from it. Each length it yields is
// above zero, which is what keeps the counting loop in ProbeMp3 moving forward.
std::optional<Mp3Frame> FrameAt(const ByteView& b, size_t at) {
    if (!b.Has(at, 4)) return std::nullopt;
    uint32_t h = static_cast<uint32_t>(b.BE(at, 4));
    if ((h >> 21) != 0x7ff) return std::nullopt;
    int version = (h >> 19) & 3;  // 0 MPEG 2.5, 2 MPEG 2, 3 MPEG 1
    int layer = 4 - static_cast<int>((h >> 17) & 3);
    int bitrateIndex = (h >> 12) & 0xf;
    int rateIndex = (h >> 10) & 3;
    // Bitrate index 0 (free format) gives no rate to compute a length from, and 15 is invalid.
    if (version == 1 || layer == 4 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return std::nullopt;
    static constexpr int kBitrates[5][15] = {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // 1, I
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // 1, II
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // 1, III
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},     // 2, I
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},          // 2, II & III
    };
    static constexpr int kRates[3] = {44100, 48000, 32000};
    bool mpeg1 = version == 3;
    int row = mpeg1 ? layer - 1 : (layer == 1 ? 3 : 4);
    int64_t bitrate = int64_t{kBitrates[row][bitrateIndex]} * 1000;
    Mp3Frame f;
    // MPEG 2 halves the MPEG 1 rates and MPEG 2.5 quarters them: 44100, 22050, 11025.
    f.frequency = kRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    f.channels = ((h >> 6) & 3) == 3 ? 1 : 2;
    int64_t padding = (h >> 9) & 1;
    if (layer == 1) {
        f.samples = 384;
        f.length = static_cast<size_t>((12 * bitrate / f.frequency + padding) * 4);
    } else {
        f.samples = layer == 3 && !mpeg1 ? 576 : 1152;
        // MPEG 1 Layer III at 128 kbit/s and 44100 Hz gives 144 * 128000 / 44100 = 417 bytes, or
        // 418 with padding. The division must truncate before the padding is added.
        f.length = static_cast<size_t>(f.samples / 8 * bitrate / f.frequency + padding);
    }
    if (layer == 3) f.sideInfo = mpeg1 ? (f.channels == 1 ? 17 : 32) : (f.channels == 1 ? 9 : 17);
    return f;
}

// Steps over any number of tags in a row. A tag that claims more than the data holds puts the
// result past the end, where FirstFrame finds nothing.
size_t SkipId3v2(const ByteView& b) {
    size_t at = 0;
    while (b.Match(at, "ID3") && b.Has(at, 10)) {
        size_t size = 0;
        // Tag sizes use seven bits of each byte: 0, 0, 2, 1 means 2 * 128 + 1 = 257.
        for (size_t i = 0; i < 4; ++i) size = (size << 7) | (b.U8(at + 6 + i) & 0x7f);
        bool footer = b.U8(at + 5) & 0x10;
        at += 10 + size + (footer ? 10 : 0);
    }
    return at;
}

// A header is believed when the frame after it starts with one too, or the data ends there:
// a stray sync pattern in a tag or in junk rarely lines up twice.
std::optional<size_t> FirstFrame(const ByteView& b, size_t from) {
    for (size_t at = from; b.Has(at, 4); ++at) {
        auto frame = FrameAt(b, at);
        if (!frame) continue;
        size_t next = at + frame->length;
        if (next == b.size() || FrameAt(b, next) || (b.Has(next, 3) && b.Match(next, "TAG")))
            return at;
    }
    return std::nullopt;
}

Shape ProbeMp3(const ByteView& b, const std::string& source) {
    std::optional<size_t> start = FirstFrame(b, SkipId3v2(b));
    if (!start) Fail(source, "no MPEG audio frame found");
    Mp3Frame first = *FrameAt(b, *start);
    Shape shape{first.channels, first.frequency, 0};
    // The tag follows the side information, so in an MPEG 1 stereo Layer III frame it starts 4 +
    // 32 = 36 bytes in.
    size_t tag = *start + 4 + first.sideInfo;
    bool info = b.Match(tag, "Xing") || b.Match(tag, "Info");
    // Bit 0 of the flags says that a frame count follows. 1000 frames of 1152 samples give 1152000
    // without walking the file; when the bit is clear, the frames are counted below.
    if (info && (b.BE(tag + 4, 4) & 1) && b.Has(tag + 8, 4)) {
        shape.samples = static_cast<int64_t>(b.BE(tag + 8, 4)) * first.samples;
        return shape;
    }
    // The Info frame holds no sound of its own.
    int64_t frames = 0;
    // Counting stops at the first offset without a complete frame, so a trailing tag or a cut-off
    // last frame adds nothing.
    for (size_t at = *start + (info ? first.length : 0); b.Has(at, 4);) {
        auto frame = FrameAt(b, at);
        if (!frame || !b.Has(at, frame->length)) break;
        ++frames;
        at += frame->length;
    }
    shape.samples = frames * first.samples;
    return shape;
}

// --- AAC in MP4 -------------------------------------------------------------------------------

// The container's durations round to its time base and leave the priming in; decoding gives
// the exact count of samples a player will hear.
Shape ProbeByDecoding(std::span<const uint8_t> bytes, const std::string& source) {
    // The decoder takes a shared payload and the caller only lends a span, hence the copy.
    auto payload = std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end());
    AudioDecoder decoder(payload, source);
    Shape shape{decoder.channels(), decoder.rate(), 0};
    std::vector<float> scratch;
    for (size_t n; (n = decoder.Read(scratch, 1 << 15)) > 0; scratch.clear())
        shape.samples += static_cast<int64_t>(n);
    if (shape.samples == 0) Fail(source, "the audio stream holds no decodable sound");
    return shape;
}

}  // namespace

nlohmann::ordered_json AudioClip::Probe(std::span<const uint8_t> bytes,
                                        const std::string& extension, const std::string& source) {
    ByteView b(bytes);
    // The normalised spelling is also what the result reports, so ".WAV" gives "wav"; the error
    // message keeps the caller's spelling.
    std::string format = NormalisedExtension(extension);
    Shape shape;
    if (format == "wav")
        shape = ProbeWav(b, source);
    else if (format == "ogg")
        shape = ProbeOgg(b, source);
    else if (format == "mp3")
        shape = ProbeMp3(b, source);
    else if (format == "m4a" || format == "mp4" || format == "aac")
        shape = ProbeByDecoding(bytes, source);
    else
        Fail(source, "unknown audio format '" + extension + "'");
    double length = static_cast<double>(shape.samples) / shape.frequency;
    return {{"format", format},
            {"length", length},
            {"channels", shape.channels},
            {"frequency", shape.frequency},
            {"samples", shape.samples}};
}

std::shared_ptr<AudioClip> AudioClip::Load(std::vector<uint8_t> payload,
                                           const std::string& extension,
                                           const std::string& source) {
    // Probe reads the payload, so it must run before the move below. When it throws, no clip has
    // been made.
    nlohmann::ordered_json probe = Probe(payload, extension, source);
    auto clip = std::make_shared<AudioClip>();
    clip->payload_ = std::make_shared<const std::vector<uint8_t>>(std::move(payload));
    clip->source_ = source;
    clip->format_ = probe["format"].get<std::string>();
    clip->length_ = probe["length"].get<double>();
    clip->channels_ = probe["channels"].get<int>();
    clip->frequency_ = probe["frequency"].get<int>();
    clip->samples_ = probe["samples"].get<int64_t>();
    // The comparison is strict: a clip of exactly 10 seconds is still decoded into memory.
    if (clip->length_ > kStreamingFrom) clip->loadType_ = AudioClipLoadType::Streaming;
    return clip;
}

// Opening a decoder is the test for a sound track: a std::runtime_error from it means null, while
// other exceptions pass through. The payload is moved into the clip only after the decoder has
// been given it.
std::shared_ptr<AudioClip> AudioClip::Track(std::shared_ptr<const std::vector<uint8_t>> payload,
                                            const std::string& source) {
    std::unique_ptr<AudioDecoder> decoder;
    try {
        decoder = std::make_unique<AudioDecoder>(payload, source);
    } catch (const std::runtime_error&) {
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->payload_ = std::move(payload);
    clip->source_ = source;
    clip->format_ = "mp4";
    clip->channels_ = decoder->channels();
    clip->frequency_ = decoder->rate();
    clip->length_ = decoder->duration();
    // Derived from the duration rather than counted, and truncated, so it is only as exact as the
    // duration the decoder reports.
    clip->samples_ = static_cast<int64_t>(clip->length_ * clip->frequency_);
    clip->loadType_ = AudioClipLoadType::Streaming;
    return clip;
}

std::shared_ptr<const PcmBuffer> AudioClip::Decoded() const {
    // If decoding throws, `decoded_` stays null and the next call tries again.
    if (!decoded_)
        decoded_ = std::make_shared<const PcmBuffer>(AudioDecoder::DecodeAll(payload_, source_));
    return decoded_;
}

GH_TYPE(AudioClip, "AudioClip") {
    t.Namespace("engine");
    t.Base<Object>();
    // This getter narrows to float, while `length_` itself stays a double.
    t.Property("length", &AudioClip::length);
    t.Property("channels", &AudioClip::channels);
    t.Property("frequency", &AudioClip::frequency);
    t.Property("samples", &AudioClip::samples);
}

}  // namespace engine
