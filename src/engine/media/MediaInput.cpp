/*
 * Lets FFmpeg read a container from a byte vector through a pair of callbacks. The constructor
 * wraps Read and Seek in an I/O context, hangs that on a format context, then opens the container
 * and probes its streams. Both callbacks work on one position, at_, which FFmpeg moves as it
 * demuxes.
 */
#include "engine/media/MediaInput.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "engine/media/Ffmpeg.h"

namespace engine {
namespace {

constexpr int kIoBuffer = 16 * 1024;

// FFmpeg's own console chatter would repeat, less clearly, what our errors already say.
void QuietLibraries() {
    static bool once = [] {
        ffmpeg::av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)once;
}

}  // namespace

MediaInput::MediaInput(Payload payload, std::string source)
    : payload_(std::move(payload)), source_(std::move(source)) {
    QuietLibraries();
    // Checked before anything is allocated; the callbacks then dereference the payload without
    // testing it.
    if (!payload_ || payload_->empty())
        throw std::runtime_error(source_ + ": the payload is empty");
    auto* buffer = static_cast<uint8_t*>(ffmpeg::av_malloc(kIoBuffer));
    // The callbacks get this object's address, so it must stay put while the context lives; the
    // class cannot be copied.
    io_ = ffmpeg::avio_alloc_context(buffer, kIoBuffer, 0, this, &MediaInput::Read, nullptr,
                                     &MediaInput::Seek);
    if (!io_) {
        ffmpeg::av_free(buffer);
        throw std::bad_alloc();
    }
    format_ = ffmpeg::avformat_alloc_context();
    format_->pb = io_;
    format_->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (int rc = ffmpeg::avformat_open_input(&format_, nullptr, nullptr, nullptr); rc < 0) {
        // avformat_open_input frees the context on failure.
        std::string message = Describe("not a media file", rc);
        // The destructor does not run when a constructor throws, so each failure path frees by
        // hand what exists so far.
        FreeIo();
        throw std::runtime_error(message);
    }
    if (int rc = ffmpeg::avformat_find_stream_info(format_, nullptr); rc < 0) {
        std::string message = Describe("cannot read the streams", rc);
        ffmpeg::avformat_close_input(&format_);
        FreeIo();
        throw std::runtime_error(message);
    }
}

MediaInput::~MediaInput() {
    // The demuxer closes first, while the I/O context it points to still exists. Custom I/O is not
    // freed by this call, which leaves it to FreeIo.
    ffmpeg::avformat_close_input(&format_);
    FreeIo();
}

// With custom I/O the buffer stays ours, and the demuxer may have replaced it with a larger one.
void MediaInput::FreeIo() {
    if (io_) ffmpeg::av_freep(&io_->buffer);
    ffmpeg::avio_context_free(&io_);
}

std::string MediaInput::Describe(const std::string& what, int code) const {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    ffmpeg::av_strerror(code, text, sizeof text);
    return source_ + ": " + what + " (" + text + ")";
}

int MediaInput::Read(void* opaque, uint8_t* buffer, int size) {
    auto* self = static_cast<MediaInput*>(opaque);
    const auto& bytes = *self->payload_;
    // The end has to be reported as AVERROR_EOF; FFmpeg does not accept 0 as end of file from a
    // read callback.
    if (self->at_ >= bytes.size()) return AVERROR_EOF;
    size_t n = std::min(bytes.size() - self->at_, static_cast<size_t>(size));
    std::memcpy(buffer, bytes.data() + self->at_, n);
    self->at_ += n;
    return static_cast<int>(n);
}

int64_t MediaInput::Seek(void* opaque, int64_t offset, int whence) {
    auto* self = static_cast<MediaInput*>(opaque);
    auto size = static_cast<int64_t>(self->payload_->size());
    // The force flag may be combined with whence and would spoil the comparisons below.
    whence &= ~AVSEEK_FORCE;
    // A query for the length, which leaves the position alone.
    if (whence == AVSEEK_SIZE) return size;
    int64_t base = whence == SEEK_CUR   ? static_cast<int64_t>(self->at_)
                   : whence == SEEK_END ? size
                                        : 0;
    int64_t to = base + offset;
    // In 1000 bytes, SEEK_END with -100 lands on 900. Landing on 1000 is allowed, and the next
    // Read reports the end; 1001 is refused and at_ stays as it was.
    if (to < 0 || to > size) return AVERROR(EINVAL);
    self->at_ = static_cast<size_t>(to);
    return to;
}

}  // namespace engine
