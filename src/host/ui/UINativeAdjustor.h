#pragma once

#include "engine/core/Component.h"

namespace host {

// Undoes the UI's scaling on its node, so that its content shows at `scale` times its pixel
// size on every screen.
class UINativeAdjustor : public engine::Behaviour {
    GH_TYPE_BODY(UINativeAdjustor)

public:
    float scale = 1;
    void ResetScale();

protected:
    void Start() override;
};

}  // namespace host
