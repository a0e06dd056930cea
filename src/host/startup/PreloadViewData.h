#pragma once

#include <string>

#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"

namespace host {

// The loading screen's model. A negative progress means no percentage is shown.
class PreloadViewData : public engine::Object {
    GH_TYPE_BODY(PreloadViewData)

public:
    std::string label;
    float progress = 0;
};

}  // namespace host
