#pragma once

// The window, input, clipboard and sound-card library, opened the first time one of these is
// asked for: a headless run never loads it or the display and sound servers' client libraries
// it pulls in. Call its functions as sdl::name(...); a machine without it gets an exception
// naming the library at that call.
#include <SDL.h>

#include "engine/core/LazyLibrary.h"

#define GH_SDL_FUNCTIONS(X)      \
    X(SDL_CloseAudioDevice)      \
    X(SDL_CreateWindow)          \
    X(SDL_DestroyWindow)         \
    X(SDL_GL_CreateContext)      \
    X(SDL_GL_DeleteContext)      \
    X(SDL_GL_GetCurrentContext)  \
    X(SDL_GL_MakeCurrent)        \
    X(SDL_GL_SetAttribute)       \
    X(SDL_GL_SetSwapInterval)    \
    X(SDL_GL_SwapWindow)         \
    X(SDL_GetClipboardText)      \
    X(SDL_GetCurrentVideoDriver) \
    X(SDL_GetError)              \
    X(SDL_GetVersion)            \
    X(SDL_InitSubSystem)         \
    X(SDL_IsTextInputActive)     \
    X(SDL_LockAudioDevice)       \
    X(SDL_OpenAudioDevice)       \
    X(SDL_PauseAudioDevice)      \
    X(SDL_PollEvent)             \
    X(SDL_Quit)                  \
    X(SDL_QuitSubSystem)         \
    X(SDL_SetClipboardText)      \
    X(SDL_StartTextInput)        \
    X(SDL_StopTextInput)         \
    X(SDL_UnlockAudioDevice)     \
    X(SDL_free)                  \
    X(SDL_memset)

namespace engine::sdl {

LazyLibrary& Library();

enum Index : size_t {
#define GH_SDL_INDEX(name) k_##name,
    GH_SDL_FUNCTIONS(GH_SDL_INDEX)
#undef GH_SDL_INDEX
};

#define GH_SDL_DECLARE(name) \
    inline constexpr LazyFunction<Library, k_##name, decltype(&::name)> name{};
GH_SDL_FUNCTIONS(GH_SDL_DECLARE)
#undef GH_SDL_DECLARE

}  // namespace engine::sdl
