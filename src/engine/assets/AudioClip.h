#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/TypeRegistry.h"

namespace engine {

// An encoded sound kept as stored; only its headers are read, to know its shape and length.
class AudioClip : public Object {
    GH_TYPE_BODY(AudioClip)

public:
    // {"format": "wav"|"ogg"|"mp3", "length": seconds, "channels": n, "frequency": hz,
    //  "samples": n} from the headers: the RIFF chunks of a WAV; an OGG's Vorbis or Opus
    // identification header and its last page's granule position; an MP3's frames after any
    // ID3v2 tag, counted by the Xing/Info header when there is one. `extension` picks the
    // format ("wav" or ".wav"). Throws std::runtime_error naming `source` when it cannot tell.
    static nlohmann::ordered_json Probe(std::span<const uint8_t> bytes,
                                        const std::string& extension, const std::string& source);
    // Probes and keeps the payload; throws like Probe.
    static std::shared_ptr<AudioClip> Load(std::vector<uint8_t> payload,
                                           const std::string& extension, const std::string& source);

    float length() const { return static_cast<float>(length_); }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    int64_t samples() const { return samples_; }
    const std::string& format() const { return format_; }
    std::span<const uint8_t> payload() const { return payload_; }

private:
    std::vector<uint8_t> payload_;
    std::string format_;
    double length_ = 0;
    int channels_ = 0;
    int frequency_ = 0;
    int64_t samples_ = 0;
};

}  // namespace engine
