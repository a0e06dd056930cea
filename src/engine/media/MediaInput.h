#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVIOContext;

namespace engine {

// Bytes in memory opened as a demuxer input, so that clips decode from the bundle payload
// without a temporary file. The payload is shared, which keeps it alive for a stream that
// outlives the asset that held it.
class MediaInput {
public:
    using Payload = std::shared_ptr<const std::vector<uint8_t>>;

    // Throws std::runtime_error naming `source` when no container format recognises the bytes.
    MediaInput(Payload payload, std::string source);
    ~MediaInput();
    MediaInput(const MediaInput&) = delete;
    MediaInput& operator=(const MediaInput&) = delete;

    AVFormatContext* format() const { return format_; }
    const std::string& source() const { return source_; }
    // The FFmpeg error text of `code`, prefixed with the source, for exceptions and logs.
    std::string Describe(const std::string& what, int code) const;

private:
    void FreeIo();
    static int Read(void* opaque, uint8_t* buffer, int size);
    static int64_t Seek(void* opaque, int64_t offset, int whence);

    Payload payload_;
    std::string source_;
    size_t at_ = 0;
    AVIOContext* io_ = nullptr;
    AVFormatContext* format_ = nullptr;
};

}  // namespace engine
