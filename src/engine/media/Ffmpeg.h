#pragma once

// The decoding libraries, opened the first time a clip or a movie needs them: a run that plays
// nothing never loads them. Call them as ffmpeg::name(...) with the arguments of their own
// headers; a machine without them gets an exception naming the missing library, at that call.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "engine/core/LazyLibrary.h"

// Each function with the library that holds it.
#define GH_FFMPEG_FUNCTIONS(X)                \
    X(avutil, av_channel_layout_copy)         \
    X(avutil, av_channel_layout_default)      \
    X(avutil, av_channel_layout_uninit)       \
    X(avutil, av_frame_alloc)                 \
    X(avutil, av_frame_free)                  \
    X(avutil, av_frame_unref)                 \
    X(avutil, av_free)                        \
    X(avutil, av_freep)                       \
    X(avutil, av_log_set_level)               \
    X(avutil, av_malloc)                      \
    X(avutil, av_strerror)                    \
    X(avutil, av_version_info)                \
    X(avcodec, av_packet_alloc)               \
    X(avcodec, av_packet_free)                \
    X(avcodec, av_packet_unref)               \
    X(avcodec, avcodec_alloc_context3)        \
    X(avcodec, avcodec_free_context)          \
    X(avcodec, avcodec_open2)                 \
    X(avcodec, avcodec_parameters_to_context) \
    X(avcodec, avcodec_receive_frame)         \
    X(avcodec, avcodec_send_packet)           \
    X(avformat, av_find_best_stream)          \
    X(avformat, av_guess_frame_rate)          \
    X(avformat, av_read_frame)                \
    X(avformat, avformat_alloc_context)       \
    X(avformat, avformat_close_input)         \
    X(avformat, avformat_find_stream_info)    \
    X(avformat, avformat_open_input)          \
    X(avformat, avio_alloc_context)           \
    X(avformat, avio_context_free)            \
    X(swresample, swr_alloc_set_opts2)        \
    X(swresample, swr_convert)                \
    X(swresample, swr_free)                   \
    X(swresample, swr_get_out_samples)        \
    X(swresample, swr_init)                   \
    X(swscale, sws_freeContext)               \
    X(swscale, sws_getCachedContext)          \
    X(swscale, sws_isSupportedInput)          \
    X(swscale, sws_scale)

namespace engine::ffmpeg {

LazyLibrary& Library();

enum Index : size_t {
#define GH_FFMPEG_INDEX(library, name) k_##name,
    GH_FFMPEG_FUNCTIONS(GH_FFMPEG_INDEX)
#undef GH_FFMPEG_INDEX
};

// av_malloc's allocation attributes say nothing to a call through a pointer.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wignored-attributes"
#define GH_FFMPEG_DECLARE(library, name) \
    inline constexpr LazyFunction<Library, k_##name, decltype(&::name)> name{};
GH_FFMPEG_FUNCTIONS(GH_FFMPEG_DECLARE)
#undef GH_FFMPEG_DECLARE
#pragma GCC diagnostic pop

}  // namespace engine::ffmpeg
