// Version lists come from the resource server: any text must parse into names that stay
// inside the cache, never a crash.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"
#include "host/startup/MainGameMgr.h"
#include "host/util/SafePath.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (engine::Log::SetConsoleEnabled(false), true);
    (void)quiet;
    host::VersionDict dict;
    host::VersionSizes sizes;
    host::MainGameMgr::DecodeVersionFile(std::string(reinterpret_cast<const char*>(data), size),
                                         dict, sizes);
    for (const auto& [name, digest] : dict.Entries()) {
        if (!host::SafePath::IsSafeRelative(name)) std::abort();
        host::MainGameMgr::FilterAssetBundle(name);
        host::MainGameMgr::IsAddAssetBundle(name);
    }
    for (const auto& [name, value] : sizes)
        if (!dict.Contains(name)) std::abort();
    return 0;
}
