#pragma once

#include "engine/core/Component.h"
#include "engine/core/ScriptFunction.h"
#include "engine/core/Value.h"

namespace host {

// Calls a script function once after `delayTime` seconds of real time; Get re-arms it.
class UIDelayCall : public engine::Behaviour {
    GH_TYPE_BODY(UIDelayCall)

public:
    static UIDelayCall* Get(engine::Node* node);
    static UIDelayCall* Get(engine::Component* component);

    engine::ScriptFunctionRef onFinish;
    float delayTime = 0;
    engine::Value data;

protected:
    void Update() override;
    void OnDestroy() override;
};

}  // namespace host
