#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ScriptFunction.h"
#include "engine/ui/ParticleSystem.h"

namespace host {

// Times a particle effect: after `duration` seconds a one-shot deactivates its node and calls
// `onComplete` with it, a forced loop restarts its first particle system instead, and an
// effect marked `isLoop` runs untimed.
class ParticleAnimation : public engine::Behaviour {
    GH_TYPE_BODY(ParticleAnimation)

public:
    float duration = 1;
    bool isLoop = false;
    bool forceLoop = false;
    engine::ScriptFunctionRef onComplete;

    // Multiplies the scale of every particle system's node by `scale`, once the systems are
    // known and when it differs from the last scale given.
    void SetScale(float scale);
    // Activates the node, which starts the timing again.
    void Play();
    const std::vector<engine::Ref<engine::ParticleSystem>>& Systems() const { return systems_; }

protected:
    void Start() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

private:
    std::vector<engine::Ref<engine::ParticleSystem>> systems_;
    bool collected_ = false;
    float accumulator_ = 0;
    float currentScale_ = 1;
};

}  // namespace host
