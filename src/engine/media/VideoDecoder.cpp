/*
 * Decodes a movie's pictures ahead on a background thread and hands them out by presentation time.
 * The constructor opens the stream and codec, then starts Run, which calls DecodeInto for one RGBA
 * picture at a time and queues it; Take pops from the front of that queue. One condition variable
 * serves both directions: Run waits on it for room, Take for a picture or the end. Once the thread
 * runs, the codec state is its own until the destructor has joined it.
 */
#include "engine/media/VideoDecoder.h"

#include <chrono>
#include <stdexcept>

#include "engine/media/Ffmpeg.h"

namespace engine {
namespace {
// Enough to ride over an uneven decode time without holding much memory.
constexpr size_t kQueued = 4;
constexpr auto kLongestWait = std::chrono::milliseconds(200);
}  // namespace

struct VideoDecoder::Codec {
    int stream = -1;
    AVCodecContext* context = nullptr;
    SwsContext* scaler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    // Seconds per tick of the stream's time stamps.
    double timeBase = 0;
    int64_t start = 0;
    // Set once the input has run out; from then on the codec only gives back pictures it still
    // holds.
    bool draining = false;
    // These calls accept members that are still null, so a constructor that throws halfway
    // releases just what it had made.
    ~Codec() {
        ffmpeg::av_frame_free(&frame);
        ffmpeg::av_packet_free(&packet);
        ffmpeg::sws_freeContext(scaler);
        ffmpeg::avcodec_free_context(&context);
    }
};

VideoDecoder::VideoDecoder(MediaInput::Payload payload, std::string source)
    : input_(std::make_unique<MediaInput>(std::move(payload), std::move(source))),
      codec_(std::make_unique<Codec>()) {
    AVFormatContext* format = input_->format();
    const AVCodec* codec = nullptr;
    codec_->stream = ffmpeg::av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (codec_->stream < 0 || !codec)
        throw std::runtime_error(input_->Describe("no video stream", codec_->stream));
    AVStream* stream = format->streams[codec_->stream];
    codec_->context = ffmpeg::avcodec_alloc_context3(codec);
    // Has to come before the open, which needs the size, pixel format and setup data the container
    // recorded.
    ffmpeg::avcodec_parameters_to_context(codec_->context, stream->codecpar);
    if (int rc = ffmpeg::avcodec_open2(codec_->context, codec, nullptr); rc < 0)
        throw std::runtime_error(input_->Describe("cannot open the video codec", rc));
    width_ = codec_->context->width;
    height_ = codec_->context->height;
    // The cap also bounds each RGBA picture, at 8192 * 8192 * 4 bytes or 256 MiB.
    if (width_ <= 0 || height_ <= 0 || width_ > 8192 || height_ > 8192)
        throw std::runtime_error(input_->source() + ": the video has no usable picture size");
    AVPixelFormat pixels = codec_->context->pix_fmt;
    if (pixels == AV_PIX_FMT_NONE || !ffmpeg::sws_isSupportedInput(pixels))
        throw std::runtime_error(input_->source() + ": cannot convert the video's pixels");
    codec_->packet = ffmpeg::av_packet_alloc();
    codec_->frame = ffmpeg::av_frame_alloc();
    codec_->timeBase = av_q2d(stream->time_base);
    codec_->start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    AVRational rate = ffmpeg::av_guess_frame_rate(format, stream, nullptr);
    frameRate_ = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
    // The stream counts in its own ticks (900000 at 1/90000 is 10 s), the container in units of
    // 1/AV_TIME_BASE.
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        duration_ = stream->duration * codec_->timeBase;
    else if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
        duration_ = static_cast<double>(format->duration) / AV_TIME_BASE;
    // Started last: Run reads the fields set above, and a throw before this point leaves no
    // running thread behind.
    thread_ = std::thread([this] { Run(); });
}

VideoDecoder::~VideoDecoder() {
    {
        // Set under the lock so that Run cannot check its condition, miss the change and then
        // sleep through the notification.
        std::lock_guard hold(lock_);
        stop_ = true;
    }
    changed_.notify_all();
    // Run looks at stop_ only between pictures, so this may wait for the one being decoded.
    if (thread_.joinable()) thread_.join();
}

// The decoder thread's one step: the next picture as RGBA, false at the end.
bool VideoDecoder::DecodeInto(std::vector<uint8_t>& rgba, double& time) {
    Codec& c = *codec_;
    while (true) {
        int rc = ffmpeg::avcodec_receive_frame(c.context, c.frame);
        if (rc == 0) {
            // A damaged stream may change its picture's size or format midway: each picture is
            // scaled to the size the movie announced, and one that cannot be is dropped.
            auto format = static_cast<AVPixelFormat>(c.frame->format);
            c.scaler =
                c.frame->width > 0 && c.frame->height > 0 && ffmpeg::sws_isSupportedInput(format)
                    ? ffmpeg::sws_getCachedContext(c.scaler, c.frame->width, c.frame->height,
                                                   format, width_, height_, AV_PIX_FMT_RGBA,
                                                   SWS_BILINEAR, nullptr, nullptr, nullptr)
                    : nullptr;
            if (!c.scaler) {
                ffmpeg::av_frame_unref(c.frame);
                continue;
            }
            int64_t pts = c.frame->best_effort_timestamp;
            // With a time base of 1/90000 and a start of 900, a stamp of 3900 gives 3000 / 90000 =
            // 0.033 s. The -1 tells Run to work out a time itself.
            time = pts == AV_NOPTS_VALUE ? -1 : (pts - c.start) * c.timeBase;
            rgba.resize(static_cast<size_t>(width_) * height_ * 4);
            uint8_t* planes[1] = {rgba.data()};
            int strides[1] = {width_ * 4};
            ffmpeg::sws_scale(c.scaler, c.frame->data, c.frame->linesize, 0, c.frame->height,
                              planes, strides);
            ffmpeg::av_frame_unref(c.frame);
            return true;
        }
        // While draining, a codec that asks for more input has nothing left to give, so that
        // counts as the end too.
        if (rc == AVERROR_EOF || (rc == AVERROR(EAGAIN) && c.draining)) return false;
        if (rc != AVERROR(EAGAIN)) throw std::runtime_error(input_->Describe("damaged video", rc));
        rc = ffmpeg::av_read_frame(input_->format(), c.packet);
        if (rc < 0) {
            // Any read failure ends the input, not just the end of the file. The null packet makes
            // the codec release the pictures it was holding back for reordering.
            c.draining = true;
            ffmpeg::avcodec_send_packet(c.context, nullptr);
            continue;
        }
        // A damaged packet costs its own picture, not the rest of the movie.
        if (c.packet->stream_index == c.stream) ffmpeg::avcodec_send_packet(c.context, c.packet);
        ffmpeg::av_packet_unref(c.packet);
    }
}

void VideoDecoder::Run() {
    int64_t index = 0;
    double last = 0;
    try {
        while (true) {
            {
                // The lock covers only the wait and is released before decoding, so Take is not
                // held up by a slow picture. Only this thread adds frames, so the queue never
                // exceeds kQueued.
                std::unique_lock hold(lock_);
                changed_.wait(hold, [this] { return stop_ || frames_.size() < kQueued; });
                if (stop_) return;
            }
            VideoFrame frame;
            if (!DecodeInto(frame.rgba, frame.time)) break;
            // Without a time stamp a picture follows the one before by one frame's time.
            if (frame.time < 0) frame.time = last + (frameRate_ > 0 ? 1 / frameRate_ : 0);
            // Kept for the next picture without a stamp: at 25 frames a second one following 0.40
            // gets 0.44, and with no known rate it repeats 0.40.
            last = frame.time;
            frame.index = index++;
            std::lock_guard hold(lock_);
            frames_.push_back(std::move(frame));
            changed_.notify_all();
        }
    } catch (const std::exception& e) {
        // This lock ends with the handler, which lets the one below be taken again. Frames queued
        // before the error stay in the queue.
        std::lock_guard hold(lock_);
        error_ = e.what();
    }
    std::lock_guard hold(lock_);
    done_ = true;
    changed_.notify_all();
}

// Pops every frame already due and returns the last, dropping those before it. With frames at 0,
// 0.04, 0.08 and 0.12, a time of 0.09 returns 0.08 and leaves 0.12. Only a later frame proves that
// the one in hand is the latest, so an emptied queue is waited on even when a due frame was found.
std::optional<VideoFrame> VideoDecoder::Take(double time) {
    std::optional<VideoFrame> due;
    std::unique_lock hold(lock_);
    while (true) {
        if (frames_.empty()) {
            if (done_) break;
            if (!changed_.wait_for(hold, kLongestWait, [this] { return done_ || !frames_.empty(); }))
                break;
            continue;
        }
        // The tolerance absorbs rounding in a clock summed from many small steps.
        if (frames_.front().time > time + 1e-9) break;
        due = std::move(frames_.front());
        frames_.pop_front();
        changed_.notify_all();
    }
    return due;
}

bool VideoDecoder::Ended() {
    std::lock_guard hold(lock_);
    // Decoding can finish while frames still wait to be taken, so done_ alone is not enough.
    return done_ && frames_.empty();
}

std::string VideoDecoder::Error() {
    std::lock_guard hold(lock_);
    return error_;
}

}  // namespace engine
