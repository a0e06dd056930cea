#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/lua/LuaFunction.h"

namespace engine::lua {

// The per-frame driver: once started it calls the scripts' frame events every frame,
// "UpdateBeat" with the frame time and the unscaled frame time, "LateUpdateBeat" after all
// updates, and "FixedUpdateBeat" on each fixed step with the step time. A failing beat is
// logged with its traceback and the next frame runs normally.
class LuaLooper : public Behaviour {
    GH_TYPE_BODY(LuaLooper)

public:
    // Throws LuaError when the base scripts have not defined the three events.
    void StartLooper(LuaState& state);
    bool IsRunning() const { return update_ && update_->IsValid(); }

protected:
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    std::shared_ptr<LuaFunction> FetchEvent(LuaState& state, const char* name);
    template <class... A>
    void Beat(const std::shared_ptr<LuaFunction>& event, const A&... args);

    std::shared_ptr<LuaFunction> update_;
    std::shared_ptr<LuaFunction> lateUpdate_;
    std::shared_ptr<LuaFunction> fixedUpdate_;
};

}  // namespace engine::lua
