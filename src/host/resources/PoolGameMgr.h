#pragma once

#include "host/core/GameMgr.h"

namespace host {

// Keeps pools of reusable objects by name; registered now so the boot order holds.
class PoolGameMgr : public GameMgr {
    GH_TYPE_BODY(PoolGameMgr)
};

}  // namespace host
