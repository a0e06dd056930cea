#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/media/MediaInput.h"

namespace engine {

struct VideoFrame {
    double time = 0;    // presentation time, seconds from the first frame
    int64_t index = 0;  // counted from 0 in decoding order
    std::vector<uint8_t> rgba;
};

// The picture of an in-memory movie, decoded ahead on a thread of its own into RGBA frames.
//
// Threads: the decoder thread alone touches the demuxer, the codec and the scaler; it shares
// with the main thread only a short queue of finished frames under one lock. The main thread
// takes the frame due at a given time and never sees a frame twice; closing the decoder stops
// and joins its thread before anything is freed.
class VideoDecoder {
public:
    // Opens the container and the first video stream on the calling thread; throws
    // std::runtime_error naming `source` when there is none or its codec cannot open.
    VideoDecoder(MediaInput::Payload payload, std::string source);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    double frameRate() const { return frameRate_; }
    // Seconds; 0 when the container does not say.
    double duration() const { return duration_; }

    // The latest frame whose time has come by `time`, or none when the one shown stays.
    // When the frame due is not decoded yet it waits for it (briefly: a slow machine drops
    // to showing what is there), so a fixed-step run shows the same frame at the same step.
    std::optional<VideoFrame> Take(double time);
    // Every frame has been taken.
    bool Ended();
    // Why decoding stopped early, empty while all is well.
    std::string Error();

private:
    void Run();
    bool DecodeInto(std::vector<uint8_t>& rgba, double& time);

    struct Codec;
    std::unique_ptr<MediaInput> input_;
    std::unique_ptr<Codec> codec_;
    int width_ = 0;
    int height_ = 0;
    double frameRate_ = 0;
    double duration_ = 0;

    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<VideoFrame> frames_;  // guarded by lock_
    bool done_ = false;              // guarded by lock_
    bool stop_ = false;              // guarded by lock_
    std::string error_;              // guarded by lock_
    std::thread thread_;
};

}  // namespace engine
