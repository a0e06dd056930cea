#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/TypeRegistry.h"

namespace engine {

// An encoded video kept as stored; only its container headers are read.
class VideoClip : public Object {
    GH_TYPE_BODY(VideoClip)

public:
    // {"format": "mp4"|"mov"|"m4v", "length": seconds, "width": w, "height": h} from an MP4 or
    // QuickTime file: the movie header's duration and time scale, and the size in the track
    // header of the first video track (0x0 when there is none). Throws std::runtime_error
    // naming `source` for other containers or when the headers are missing or damaged.
    static nlohmann::ordered_json Probe(std::span<const uint8_t> bytes,
                                        const std::string& extension, const std::string& source);
    // Probes and keeps the payload; throws like Probe.
    static std::shared_ptr<VideoClip> Load(std::vector<uint8_t> payload,
                                           const std::string& extension, const std::string& source);

    double length() const { return length_; }
    int width() const { return width_; }
    int height() const { return height_; }
    const std::string& format() const { return format_; }
    std::span<const uint8_t> payload() const { return *payload_; }
    // Shared with the decoders that play it, which may outlive the clip itself.
    const std::shared_ptr<const std::vector<uint8_t>>& sharedPayload() const { return payload_; }
    const std::string& source() const { return source_; }

private:
    std::shared_ptr<const std::vector<uint8_t>> payload_;
    std::string source_;
    std::string format_;
    double length_ = 0;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace engine
