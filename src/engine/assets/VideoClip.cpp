#include "engine/assets/VideoClip.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "engine/assets/ByteView.h"
#include "engine/assets/Extension.h"

namespace engine {
namespace {

[[noreturn]] void Fail(const std::string& source, const std::string& what) {
    throw std::runtime_error(source + ": " + what);
}

struct Box {
    size_t body = 0;
    size_t end = 0;
};

// Calls `visit` with each box directly inside [from, to) until it returns true; a box whose
// size runs past its parent ends the walk.
using Visit = std::function<bool(std::string_view type, const Box& box)>;
void Walk(const ByteView& b, size_t from, size_t to, const Visit& visit) {
    for (size_t at = from; at < to && to - at >= 8 && b.Has(at, 8);) {
        uint64_t size = b.BE(at, 4);
        size_t header = 8;
        if (size == 1) {
            if (to - at < 16) return;
            size = b.BE(at + 8, 8);
            header = 16;
        } else if (size == 0) {
            size = to - at;  // the box runs to the end of its parent
        }
        if (size < header || size > to - at) return;
        char type[4];
        for (size_t i = 0; i < 4; ++i) type[i] = static_cast<char>(b.U8(at + 4 + i));
        if (visit(std::string_view(type, 4), Box{at + header, at + static_cast<size_t>(size)}))
            return;
        at += static_cast<size_t>(size);
    }
}

std::optional<Box> Child(const ByteView& b, const Box& parent, std::string_view type) {
    std::optional<Box> found;
    Walk(b, parent.body, parent.end, [&](std::string_view t, const Box& box) {
        if (t == type) found = box;
        return found.has_value();
    });
    return found;
}

struct Movie {
    uint64_t timescale = 0;
    uint64_t duration = 0;
    int width = 0;
    int height = 0;
};

// The movie header and the track headers are "full boxes": a version byte picks 32- or
// 64-bit times.
void ReadMovieHeader(const ByteView& b, const Box& mvhd, Movie& movie, const std::string& source) {
    bool wide = b.U8(mvhd.body) == 1;
    size_t timescale = mvhd.body + (wide ? 20 : 12);
    size_t durationSize = wide ? 8 : 4;
    if (timescale + 4 + durationSize > mvhd.end) Fail(source, "movie header is truncated");
    movie.timescale = b.BE(timescale, 4);
    movie.duration = b.BE(timescale + 4, durationSize);
}

bool IsVideoTrack(const ByteView& b, const Box& trak) {
    auto mdia = Child(b, trak, "mdia");
    auto hdlr = mdia ? Child(b, *mdia, "hdlr") : std::nullopt;
    return hdlr && hdlr->body + 12 <= hdlr->end && b.Match(hdlr->body + 8, "vide");
}

void ReadTrackSize(const ByteView& b, const Box& tkhd, Movie& movie) {
    size_t size = tkhd.body + (b.U8(tkhd.body) == 1 ? 88 : 76);
    if (size + 8 > tkhd.end) return;
    // 16.16 fixed point
    movie.width = static_cast<int>(b.BE(size, 4) >> 16);
    movie.height = static_cast<int>(b.BE(size + 4, 4) >> 16);
}

Movie ProbeIsoMedia(const ByteView& b, const std::string& source) {
    std::optional<Box> moov;
    Walk(b, 0, b.size(), [&](std::string_view type, const Box& box) {
        if (type == "moov") moov = box;
        return moov.has_value();
    });
    if (!moov) Fail(source, "no movie box (moov)");
    auto mvhd = Child(b, *moov, "mvhd");
    if (!mvhd) Fail(source, "no movie header (mvhd)");
    Movie movie;
    ReadMovieHeader(b, *mvhd, movie, source);
    if (movie.timescale == 0) Fail(source, "movie header has a time scale of 0");
    Walk(b, moov->body, moov->end, [&](std::string_view type, const Box& trak) {
        if (type != "trak" || !IsVideoTrack(b, trak)) return false;
        if (auto tkhd = Child(b, trak, "tkhd")) ReadTrackSize(b, *tkhd, movie);
        return true;
    });
    return movie;
}

}  // namespace

nlohmann::ordered_json VideoClip::Probe(std::span<const uint8_t> bytes,
                                        const std::string& extension, const std::string& source) {
    std::string format = NormalisedExtension(extension);
    if (format != "mp4" && format != "mov" && format != "m4v")
        Fail(source, "cannot read the length of a '" + extension + "' video");
    Movie movie = ProbeIsoMedia(ByteView(bytes), source);
    return {{"format", format},
            {"length", static_cast<double>(movie.duration) / static_cast<double>(movie.timescale)},
            {"width", movie.width},
            {"height", movie.height}};
}

std::shared_ptr<VideoClip> VideoClip::Load(std::vector<uint8_t> payload,
                                           const std::string& extension,
                                           const std::string& source) {
    nlohmann::ordered_json probe = Probe(payload, extension, source);
    auto clip = std::make_shared<VideoClip>();
    clip->payload_ = std::make_shared<const std::vector<uint8_t>>(std::move(payload));
    clip->source_ = source;
    clip->format_ = probe["format"].get<std::string>();
    clip->length_ = probe["length"].get<double>();
    clip->width_ = probe["width"].get<int>();
    clip->height_ = probe["height"].get<int>();
    return clip;
}

GH_TYPE(VideoClip, "VideoClip") {
    t.Namespace("engine");
    t.Base<Object>();
    t.Property("length", &VideoClip::length);
    t.Property("width", &VideoClip::width);
    t.Property("height", &VideoClip::height);
}

}  // namespace engine
