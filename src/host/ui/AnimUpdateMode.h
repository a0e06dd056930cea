#pragma once

#include "engine/core/Component.h"

namespace host {

// Makes every keyframe animator on its node and active descendants run on real time at
// start, so a paused game (time scale 0) does not stop them. Templates only.
class AnimUpdateMode : public engine::Behaviour {
    GH_TYPE_BODY(AnimUpdateMode)

protected:
    void Start() override;
};

}  // namespace host
