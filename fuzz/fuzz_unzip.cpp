// Archives unpacked by the extraction worker: any bytes must give a clean error or files below
// the target folder, never a crash and never a file outside it.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <span>
#include <string>

#include "engine/core/Log.h"
#include "host/util/Zip.h"

namespace {

const std::filesystem::path& Scratch() {
    static const std::filesystem::path dir = "/tmp/gh-fuzz-unzip-" + std::to_string(::getpid());
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (engine::Log::SetConsoleEnabled(false), true);
    (void)quiet;
    std::filesystem::path target = Scratch() / "a" / "b";
    std::filesystem::remove_all(Scratch());
    std::filesystem::create_directories(target);
    try {
        host::Zip::UnZipDirectory(std::span<const uint8_t>(data, size), target.string() + "/", {},
                                  2048);
    } catch (const std::exception&) {
    }
    // Whatever was written lies below the target.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Scratch())) {
        auto relative = entry.path().lexically_relative(target);
        if (relative.empty() || relative.string().starts_with("..")) {
            if (entry.path() != target && entry.path() != target.parent_path()) std::abort();
        }
    }
    return 0;
}
