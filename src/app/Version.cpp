#include "app/Version.h"

#include <curl/curl.h>
#include <luajit.h>
#include <sqlite3.h>

#include "engine/media/Ffmpeg.h"
#include "engine/render/Sdl.h"

namespace app {

std::string VersionText() {
    SDL_version sdl;
    engine::sdl::SDL_GetVersion(&sdl);
    std::string out = std::string("gamehost ") + GH_VERSION + "\n";
    out += std::string("scripts: ") + LUAJIT_VERSION + " (Lua 5.1)\n";
    out += "renderer: OpenGL ES 3 (EGL headless, or the window's context), null\n";
    out += "window: SDL2 " + std::to_string(sdl.major) + "." + std::to_string(sdl.minor) + "." +
           std::to_string(sdl.patch) + "\n";
    out += std::string("audio: SDL2 device, null device; decoding by FFmpeg ") +
           engine::ffmpeg::av_version_info() + "\n";
    out += std::string("http: ") + curl_version() + "\n";
    out += std::string("preferences: SQLite ") + sqlite3_libversion() + "\n";
    return out;
}

}  // namespace app
