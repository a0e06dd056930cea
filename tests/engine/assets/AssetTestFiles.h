/*
 * Builds small image, audio, video and bundle inputs in memory for the asset tests. The byte
 * helpers append to a growing buffer, and the format builders stack on them: little-endian for
 * WAV, Ogg and Opus, big-endian for MPEG audio and MP4. Formats that store a length ahead of their
 * content have the body built first and wrapped afterwards. Headers hold real values, while sample
 * data is zero or left out, so these inputs suit header probing rather than playback.
 */
#pragma once

#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetStore.h"
#include "engine/assets/BundleWriter.h"
#include "engine/io/IoTestFiles.h"

// Payloads are made at run time, each as small as the reader allows, so that a test shows the
// bytes it depends on.
namespace assettest {

using Bytes = std::vector<uint8_t>;
using RGBA = std::array<uint8_t, 4>;

inline Bytes ToBytes(const std::string& text) {
    return {text.begin(), text.end()};
}

inline void Append(Bytes& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}
// Writes the low `n` bytes of `v`, lowest first, and drops the rest: 44100 in 4 bytes is 44 AC 00
// 00. `n` must not exceed 8, the width of `v`.
inline void LE(Bytes& out, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// The same with the highest byte first: 512 in 4 bytes is 00 00 02 00.
inline void BE(Bytes& out, uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// --- images ---------------------------------------------------------------------------------

// `pixel(x, y)` colours the image, (0,0) at the top-left.
template <class F>
Bytes Image(int w, int h, F pixel, bool jpeg = false) {
    Bytes rgba;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            RGBA p = pixel(x, y);
            rgba.insert(rgba.end(), p.begin(), p.end());
        }
    Bytes out;
    // The lambda captures nothing so that it converts to the C callback, and the output vector
    // travels through `context`. It appends because the writer may deliver the image in several
    // pieces.
    auto sink = [](void* context, void* data, int size) {
        auto* bytes = static_cast<uint8_t*>(data);
        static_cast<Bytes*>(context)->insert(static_cast<Bytes*>(context)->end(), bytes,
                                             bytes + size);
    };
    // JPEG is lossy and has no alpha, so a decoded pixel may differ from what `pixel` returned.
    // PNG keeps it exactly.
    if (jpeg)
        stbi_write_jpg_to_func(sink, &out, w, h, 4, rgba.data(), 95);
    else
        stbi_write_png_to_func(sink, &out, w, h, 4, rgba.data(), w * 4);
    return out;
}

inline Bytes SolidPng(int w, int h, RGBA colour) {
    return Image(w, h, [&](int, int) { return colour; });
}
inline Bytes SolidJpeg(int w, int h, RGBA colour) {
    return Image(
        w, h, [&](int, int) { return colour; }, true);
}

// --- audio ----------------------------------------------------------------------------------

// 16-bit PCM; `extraChunk` goes before "fmt " to make the walker skip (and pad) it.
inline Bytes Wav(int channels, int rate, int frames, std::string extraChunk = "") {
    Bytes body;
    Append(body, "WAVE");
    if (!extraChunk.empty()) {
        Append(body, "LIST");
        LE(body, extraChunk.size(), 4);
        Append(body, extraChunk);
        // The stored size leaves out the pad byte: a 3-byte chunk says 3 but takes 4, and a reader
        // that forgets this lands one byte early.
        if (extraChunk.size() % 2) body.push_back(0);
    }
    Append(body, "fmt ");
    LE(body, 16, 4);
    LE(body, 1, 2);  // PCM
    LE(body, channels, 2);
    LE(body, rate, 4);
    // Bytes per second, then bytes per frame, at 2 bytes a sample: stereo at 44100 gives 176400
    // and 4.
    LE(body, rate * channels * 2, 4);
    LE(body, channels * 2, 2);
    LE(body, 16, 2);
    Append(body, "data");
    LE(body, frames * channels * 2, 4);
    body.resize(body.size() + frames * channels * 2);
    Bytes out;
    Append(out, "RIFF");
    // The size counts from "WAVE" on, without the 8 bytes before it. Ten mono frames with no extra
    // chunk give 4 + 24 + 28 = 56, in a file of 64 bytes.
    LE(out, body.size(), 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

inline Bytes OggPage(uint64_t granule, uint32_t serial, uint32_t sequence, const Bytes& packet) {
    Bytes page;
    Append(page, "OggS");
    page.push_back(0);                      // version
    page.push_back(sequence == 0 ? 2 : 0);  // beginning of stream
    LE(page, granule, 8);
    LE(page, serial, 4);
    LE(page, sequence, 4);
    LE(page, 0, 4);  // checksum, which the probe does not check
    size_t left = packet.size();
    Bytes lacing;
    // A value below 255 ends the packet, so 600 bytes become 255, 255, 90, while 510 need a
    // closing 0: 255, 255, 0. An empty packet still gets one 0. The count is a single byte, so a
    // packet can have at most 65024 bytes.
    do {
        lacing.push_back(static_cast<uint8_t>(std::min<size_t>(left, 255)));
        left -= lacing.back();
    } while (lacing.back() == 255);
    page.push_back(static_cast<uint8_t>(lacing.size()));
    page.insert(page.end(), lacing.begin(), lacing.end());
    page.insert(page.end(), packet.begin(), packet.end());
    return page;
}

inline Bytes VorbisIdentification(int channels, int rate) {
    Bytes p;
    Append(p, "\x01vorbis");
    LE(p, 0, 4);
    p.push_back(static_cast<uint8_t>(channels));
    LE(p, rate, 4);
    p.resize(p.size() + 12);  // bitrates
    // Two powers of two, low half first: 8 and 11 give blocks of 256 and 2048 samples.
    p.push_back(0xb8);        // block sizes
    p.push_back(1);           // framing
    return p;
}

inline Bytes OpusHead(int channels, int preSkip) {
    Bytes p;
    Append(p, "OpusHead");
    p.push_back(1);
    p.push_back(static_cast<uint8_t>(channels));
    LE(p, preSkip, 2);
    LE(p, 44100, 4);  // the input rate, which does not change the decoding rate
    LE(p, 0, 2);
    p.push_back(0);
    return p;
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// One MPEG audio frame: `header` is the 4-byte frame header, `length` the whole frame. An
// `infoTag` ("Xing" or "Info") goes at `infoOffset`, with a frame count when `infoFrames` is set.
inline Bytes Mp3Frame(uint32_t header, size_t length, std::string_view infoTag = {},
                      size_t infoOffset = 0, std::optional<uint32_t> infoFrames = {}) {
    Bytes f;
    BE(f, header, 4);
    // Fills the frame with zeros. With a four-letter tag, `length` must be at least `infoOffset` +
    // 12, or the copy below writes past the end.
    f.resize(length);
    if (!infoTag.empty()) {
        Bytes fields;
        Append(fields, infoTag);
        // Flag 1 announces the frame count. Without one the flag is 0, but the count's four bytes
        // are still written as zero.
        BE(fields, infoFrames ? 1 : 0, 4);
        BE(fields, infoFrames.value_or(0), 4);
        std::copy(fields.begin(), fields.end(), f.begin() + infoOffset);
    }
    return f;
}

inline Bytes Id3v2(size_t size) {
    Bytes tag;
    Append(tag, "ID3");
    tag.push_back(4);
    tag.push_back(0);
    tag.push_back(0);
    // Each byte carries 7 bits so that none looks like a frame sync: 300 becomes 0, 0, 2, 44. The
    // size leaves out the 10-byte header and has to fit in 28 bits.
    for (int shift : {21, 14, 7, 0}) tag.push_back(static_cast<uint8_t>((size >> shift) & 0x7f));
    tag.resize(10 + size, 0xff);  // sync-like bytes inside the tag must not be taken for frames
    return tag;
}

// --- video ----------------------------------------------------------------------------------

inline Bytes Box(std::string_view type, const Bytes& body) {
    Bytes b;
    // The size includes the 8 bytes of size and type, so an empty box says 8.
    BE(b, body.size() + 8, 4);
    Append(b, type);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

inline Bytes MovieHeader(int version, uint32_t timescale, uint64_t duration) {
    Bytes b;
    b.push_back(static_cast<uint8_t>(version));
    LE(b, 0, 3);
    // Version 1 stores times and duration in 8 bytes, other versions in 4, where a longer duration
    // loses its high bytes. Duration counts timescale units: 2500 at 1000 is 2.5 seconds.
    int times = version == 1 ? 8 : 4;
    BE(b, 0, times);
    BE(b, 0, times);
    BE(b, timescale, 4);
    BE(b, duration, times);
    b.resize(b.size() + 80);  // rate, volume, matrix, next track
    return Box("mvhd", b);
}

inline Bytes Track(std::string_view handler, int width, int height) {
    Bytes tkhd{0, 0, 0, 3};
    tkhd.resize(tkhd.size() + 20 + 52, 0);
    // Sizes are 16.16 fixed point, so a width of 640 is stored as 02 80 00 00.
    BE(tkhd, uint64_t(width) << 16, 4);
    BE(tkhd, uint64_t(height) << 16, 4);
    Bytes hdlr(8, 0);
    Append(hdlr, handler);
    hdlr.resize(hdlr.size() + 13, 0);
    return Box("trak", Concat({Box("tkhd", tkhd), Box("mdia", Box("hdlr", hdlr))}));
}

inline Bytes Mp4(std::initializer_list<Bytes> moovChildren) {
    Bytes ftyp;
    Append(ftyp, "isom");
    BE(ftyp, 512, 4);
    Append(ftyp, "isomiso2");
    Bytes moov;
    for (const auto& c : moovChildren) moov.insert(moov.end(), c.begin(), c.end());
    // The media data comes before "moov", so a reader has to step over a box to find the headers.
    return Concat({Box("ftyp", ftyp), Box("mdat", Bytes(16, 0)), Box("moov", moov)});
}

// --- bundles --------------------------------------------------------------------------------

inline engine::BundleAssetRecord Record(std::string name, std::string type, std::string entry,
                                        std::string path = "") {
    engine::BundleAssetRecord r;
    r.name = std::move(name);
    r.type = std::move(type);
    r.entry = std::move(entry);
    r.path = std::move(path);
    return r;
}

inline engine::BundleSubAsset SpriteMeta(std::string name, std::array<float, 4> rect) {
    return {std::move(name), "Sprite", {{"rect", rect}}};
}

}  // namespace assettest
