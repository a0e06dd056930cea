#pragma once

#include <cstddef>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace engine {

// The functions of shared libraries that only some runs call (a window, a sound card, media
// decoding), opened the first time one of them is called rather than when the process starts:
// linking them up front costs every run, a headless one that draws and plays nothing included,
// the loading and relocating of well over a hundred objects they pull in.
class LazyLibrary {
public:
    struct Symbol {
        const char* library;  // a soname, opened once however many symbols it lends
        const char* name;
    };

    // `symbols` must outlive this object; a static table does.
    explicit LazyLibrary(std::span<const Symbol> symbols) : symbols_(symbols) {}

    // The address of symbols[index]. The first call, from any thread, opens every library and
    // resolves every symbol at once, so a missing piece is found before anything has half
    // started. Throws std::runtime_error naming the library or symbol that is missing, on this
    // and every later call.
    void* Address(size_t index);

private:
    void Load();

    std::span<const Symbol> symbols_;
    std::once_flag once_;
    std::vector<void*> addresses_;
    std::string failure_;
};

template <LazyLibrary& (*Library)(), size_t Index, typename Pointer>
struct LazyFunction;

// A function of a LazyLibrary called as if it were linked: `Pointer` is the function's type as
// its own header declares it (decltype(&name)), so the compiler checks every call as before.
template <LazyLibrary& (*Library)(), size_t Index, typename R, typename... Args>
struct LazyFunction<Library, Index, R (*)(Args...)> {
    R operator()(Args... args) const {
        return reinterpret_cast<R (*)(Args...)>(Library().Address(Index))(args...);
    }
};

}  // namespace engine
