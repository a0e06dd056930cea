#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/TypeRegistry.h"

namespace engine {

struct PcmBuffer;

// How a clip reaches the mixer: decoded once into memory (short sounds, played often and
// without decode work at play time) or decoded while it plays (long music, which would
// otherwise hold minutes of samples).
enum class AudioClipLoadType { DecompressOnLoad, Streaming };

// An encoded sound kept as stored; loading reads only its headers, to know its shape and
// length. The samples are decoded when the clip first plays.
class AudioClip : public Object {
    GH_TYPE_BODY(AudioClip)

public:
    // {"format": "wav"|"ogg"|"mp3", "length": seconds, "channels": n, "frequency": hz,
    //  "samples": n} from the headers: the RIFF chunks of a WAV; an OGG's Vorbis or Opus
    // identification header and its last page's granule position; an MP3's frames after any
    // ID3v2 tag, counted by the Xing/Info header when there is one; AAC in MP4 ("m4a", "mp4",
    // "aac") by decoding it. `extension` picks the format ("wav" or ".wav"). Throws
    // std::runtime_error naming `source` when it cannot tell.
    static nlohmann::ordered_json Probe(std::span<const uint8_t> bytes,
                                        const std::string& extension, const std::string& source);
    // The sound track of a movie, streamed as it plays; null when it has none.
    static std::shared_ptr<AudioClip> Track(std::shared_ptr<const std::vector<uint8_t>> payload,
                                            const std::string& source);
    // Probes and keeps the payload; throws like Probe.
    static std::shared_ptr<AudioClip> Load(std::vector<uint8_t> payload,
                                           const std::string& extension, const std::string& source);

    float length() const { return static_cast<float>(length_); }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    int64_t samples() const { return samples_; }
    const std::string& format() const { return format_; }
    std::span<const uint8_t> payload() const { return *payload_; }
    // Shared with streams that play the clip, which may outlive the clip itself.
    const std::shared_ptr<const std::vector<uint8_t>>& sharedPayload() const { return payload_; }
    const std::string& source() const { return source_; }

    // Longer clips stream unless told otherwise.
    static constexpr double kStreamingFrom = 10.0;
    AudioClipLoadType loadType() const { return loadType_; }
    void setLoadType(AudioClipLoadType type) { loadType_ = type; }

    // The whole clip as float stereo, decoded on first use and kept. Throws std::runtime_error
    // naming the clip's source when the payload does not decode.
    std::shared_ptr<const PcmBuffer> Decoded() const;

private:
    std::shared_ptr<const std::vector<uint8_t>> payload_;
    std::string source_;
    AudioClipLoadType loadType_ = AudioClipLoadType::DecompressOnLoad;
    mutable std::shared_ptr<const PcmBuffer> decoded_;
    std::string format_;
    double length_ = 0;
    int channels_ = 0;
    int frequency_ = 0;
    int64_t samples_ = 0;
};

}  // namespace engine
