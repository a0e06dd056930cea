#pragma once

#include "engine/core/Component.h"

namespace host {

// Sits on the first scene's root object and boots the host before the first frame.
class Main : public engine::Behaviour {
    GH_TYPE_BODY(Main)

protected:
    void Start() override;
};

}  // namespace host
