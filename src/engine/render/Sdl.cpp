#include "engine/render/Sdl.h"

namespace engine::sdl {

namespace {

// SDL 2 has kept this soname, and its ABI, through every release.
constexpr const char* kSoname = "libSDL2-2.0.so.0";

constexpr LazyLibrary::Symbol kSymbols[] = {
#define GH_SDL_SYMBOL(name) {kSoname, #name},
    GH_SDL_FUNCTIONS(GH_SDL_SYMBOL)
#undef GH_SDL_SYMBOL
};

}  // namespace

LazyLibrary& Library() {
    static LazyLibrary library(kSymbols);
    return library;
}

}  // namespace engine::sdl
