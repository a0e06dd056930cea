#pragma once

#include "engine/core/Component.h"
#include "host/core/IManager.h"

namespace host {

class AppFacade;

// Base of the managers: a component on the root object that knows the facade.
class GameMgr : public engine::Behaviour, public IManager {
    GH_TYPE_BODY(GameMgr)

public:
    GameMgr();
    void Initialize() override { isInit = true; }

    AppFacade* facade;
    bool isInit = false;
};

}  // namespace host
