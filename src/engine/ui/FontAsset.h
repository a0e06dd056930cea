#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/TypeRegistry.h"

namespace engine {

// A TrueType or OpenType face shipped in a bundle. Loading it makes the face available to
// texts by its asset path ("fonts/title.ttf") and by its asset name ("title").
class FontAsset : public Object {
    GH_TYPE_BODY(FontAsset)

public:
    // Throws std::runtime_error naming `source` when the payload is no font FreeType reads.
    FontAsset(std::vector<uint8_t> payload, const std::string& path, const std::string& name,
              const std::string& source);
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace engine
