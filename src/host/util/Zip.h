#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include "engine/core/TypeRegistry.h"

namespace host {

// Unpacks zip archives into folders.
class Zip {
    GH_STATIC_TYPE_BODY(Zip)

public:
    // Called after each entry with the fraction of the archive read so far.
    using Action = std::function<void(float)>;

    // Writes the entries, in archive order, below `unZipDirecotyPath` (which ends with "/"),
    // keeping their folders; "\" in a name counts as "/". An empty file stored without
    // compression ends the unpacking there, quietly: it and every later entry are left out.
    // A name that is absolute, climbs out with "..", or holds a NUL is refused with a logged
    // error and skipped, so nothing is ever written outside the folder. Each file appears
    // under its name only once complete. Data is copied through a buffer of `buffSize` bytes.
    // Throws std::runtime_error naming the archive and entry when the archive is damaged or a
    // file cannot be written; entries written before stay.
    static void UnZipDirectory(std::span<const uint8_t> stream,
                               const std::string& unZipDirecotyPath, const Action& action,
                               size_t buffSize);
    static void UnZipDirectory(const std::filesystem::path& archive,
                               const std::string& unZipDirecotyPath, const Action& action,
                               size_t buffSize);
};

}  // namespace host
