#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/ScriptFunction.h"
#include "engine/core/Value.h"
#include "engine/ui/EventHandlers.h"

namespace host {

// A click for scripts, with the button sound, and the node's start and destruction.
class LuaListener : public engine::Behaviour, public engine::IPointerClickHandler {
    GH_TYPE_BODY(LuaListener)

public:
    static LuaListener* Get(engine::Node* node);
    static LuaListener* Get(engine::Component* component);
    static LuaListener* Get(engine::Node* node, engine::Value data);
    static LuaListener* Get(engine::Component* component, engine::Value data);

    engine::ScriptFunctionRef onStart, onDestroy, onClick;
    std::string clickSound;
    bool openClickSound = true;
    engine::Value data;

    void OnPointerClick(engine::PointerEventData* e) override;

protected:
    void Start() override;
    void OnDestroy() override;
};

}  // namespace host
