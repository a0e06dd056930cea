#pragma once

#include <string>

#include "engine/core/Component.h"

namespace host {

// A part of a screen template that scripts fetch by number through its UIInterface.
class UIComponent : public engine::Behaviour {
    GH_TYPE_BODY(UIComponent)

public:
    std::string pDescription = "组件自描述";
};

}  // namespace host
