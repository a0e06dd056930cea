#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/media/MediaInput.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace engine {

// Decoded sound: interleaved float stereo at the stream's own rate. The mixer resamples it to
// the device, so one decode serves every pitch.
struct PcmBuffer {
    int rate = 0;
    std::vector<float> samples;  // L R L R ...
    int64_t FrameCount() const { return static_cast<int64_t>(samples.size() / 2); }
};

// The best audio stream of an in-memory file (WAV, MP3, Ogg Vorbis or Opus, AAC in MP4 and
// the sound track of a movie), read forwards as float stereo. The codec's priming and padding
// are dropped as the stream declares them, so a clip holds exactly the sound that was encoded.
class AudioDecoder {
public:
    // Throws std::runtime_error naming `source` when there is no decodable audio stream.
    AudioDecoder(MediaInput::Payload payload, std::string source);
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    int rate() const;
    int channels() const;
    // From the container; 0 when it does not say.
    double duration() const;

    // Appends up to `frames` stereo frames to `out`; fewer only at the end of the stream.
    // Damaged packets are skipped, as a player would; only an unreadable container throws.
    size_t Read(std::vector<float>& out, size_t frames);
    bool AtEnd() const { return ended_ && pending_.empty(); }
    // Back to the first sample, for loops. Throws like the constructor, which it repeats.
    void Rewind();
    // Packets the codec refused so far.
    int damagedPackets() const { return damaged_; }

    // The whole stream at once. Throws std::runtime_error naming `source` when the payload is
    // not audio or yields no sound at all.
    static PcmBuffer DecodeAll(MediaInput::Payload payload, const std::string& source);

private:
    void Open();
    void Close();
    bool DecodeMore();
    void Convert(AVFrame* frame);

    MediaInput::Payload payload_;
    std::string source_;
    std::unique_ptr<MediaInput> input_;
    int stream_ = -1;
    AVCodecContext* codec_ = nullptr;
    SwrContext* swr_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    std::vector<float> pending_;
    size_t pendingAt_ = 0;
    bool mono_ = false;
    bool draining_ = false;
    bool ended_ = false;
    int damaged_ = 0;
};

}  // namespace engine
