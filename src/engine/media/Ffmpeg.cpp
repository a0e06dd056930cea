/*
 * Builds the table of library and symbol names from the function list in the header, and owns the
 * one lazy loader that resolves calls through it.
 */
#include "engine/media/Ffmpeg.h"

extern "C" {
#include <libavcodec/version_major.h>
#include <libavformat/version_major.h>
#include <libavutil/version.h>
#include <libswresample/version_major.h>
#include <libswscale/version_major.h>
}

#define GH_FFMPEG_TEXT(x) #x
// The extra step expands x first; using # directly would quote the macro's name instead of its
// number.
#define GH_FFMPEG_NUMBER(x) GH_FFMPEG_TEXT(x)

// The sonames of the headers compiled against: another major version is another ABI.
#define GH_SONAME_avutil "libavutil.so." GH_FFMPEG_NUMBER(LIBAVUTIL_VERSION_MAJOR)
#define GH_SONAME_avcodec "libavcodec.so." GH_FFMPEG_NUMBER(LIBAVCODEC_VERSION_MAJOR)
#define GH_SONAME_avformat "libavformat.so." GH_FFMPEG_NUMBER(LIBAVFORMAT_VERSION_MAJOR)
#define GH_SONAME_swresample "libswresample.so." GH_FFMPEG_NUMBER(LIBSWRESAMPLE_VERSION_MAJOR)
#define GH_SONAME_swscale "libswscale.so." GH_FFMPEG_NUMBER(LIBSWSCALE_VERSION_MAJOR)

namespace engine::ffmpeg {

namespace {

// Expanded from the same list as the Index enum, so each k_ constant is the position of its own
// entry here.
constexpr LazyLibrary::Symbol kSymbols[] = {
#define GH_FFMPEG_SYMBOL(library, name) {GH_SONAME_##library, #name},
    GH_FFMPEG_FUNCTIONS(GH_FFMPEG_SYMBOL)
#undef GH_FFMPEG_SYMBOL
};

}  // namespace

LazyLibrary& Library() {
    static LazyLibrary library(kSymbols);
    return library;
}

}  // namespace engine::ffmpeg
