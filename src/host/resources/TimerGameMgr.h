#pragma once

#include "host/core/GameMgr.h"

namespace host {

// Ticks timer entries once a second; registered now so the boot order holds.
class TimerGameMgr : public GameMgr {
    GH_TYPE_BODY(TimerGameMgr)
};

}  // namespace host
