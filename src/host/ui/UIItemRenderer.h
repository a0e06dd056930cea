#pragma once

#include "engine/core/ScriptFunction.h"
#include "host/ui/UIBaseBehaviour.h"

namespace host {

// A list item whose data commits and lifetime are handled by script functions.
class UIItemRenderer : public UIBaseBehaviour {
    GH_TYPE_BODY(UIItemRenderer)

public:
    engine::ScriptFunctionRef eventHandler;  // held for scripts, never called here
    engine::ScriptFunctionRef onStart;
    engine::ScriptFunctionRef onCommit;
    engine::ScriptFunctionRef onDestroy;

protected:
    void Start() override;
    void CommitData() override;
    void OnDestroy() override;
};

}  // namespace host
