#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/skeletal/Atlas.h"
#include "engine/skeletal/SkeletonData.h"

namespace engine::skeletal {

// Reads the skeleton format (described in the README's skeletal section) against the atlas
// whose regions its attachments sample. Throws std::runtime_error
// "<source>: <json path>: <what is wrong>" for anything malformed: wrong types, unknown bones,
// slots, skins, events or regions, indices out of range, keys out of time order.
class SkeletonJson {
public:
    static std::shared_ptr<SkeletonData> Read(std::string_view json, const std::string& source,
                                              const Atlas& atlas);
    static std::shared_ptr<SkeletonData> FromJson(const nlohmann::json& doc,
                                                  const std::string& source, const Atlas& atlas);
};

}  // namespace engine::skeletal
