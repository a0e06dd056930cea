#pragma once

#include "engine/core/Component.h"

namespace host {

// Scales its node so that content laid out for 9:16 fills screens of another ratio.
class UIAdaptive : public engine::Behaviour {
    GH_TYPE_BODY(UIAdaptive)

protected:
    void Start() override;
};

}  // namespace host
