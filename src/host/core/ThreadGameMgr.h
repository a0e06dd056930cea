#pragma once

#include "host/core/GameMgr.h"

namespace host {

// Runs the extraction worker thread; registered now so the boot order holds.
class ThreadGameMgr : public GameMgr {
    GH_TYPE_BODY(ThreadGameMgr)
};

}  // namespace host
