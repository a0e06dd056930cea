#pragma once

#include "engine/core/Component.h"
#include "host/core/IManager.h"

namespace host {

// The script host. It is the script runtime's client component rather than a GameMgr, and
// implements the manager interface itself.
class LuaGameMgr : public engine::Behaviour, public IManager {
    GH_TYPE_BODY(LuaGameMgr)

public:
    void Initialize() override { initialized_ = true; }
    bool IsInitialized() const { return initialized_; }

private:
    bool initialized_ = false;
};

}  // namespace host
