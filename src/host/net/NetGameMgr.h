#pragma once

#include "host/core/GameMgr.h"

namespace host {

// Hands game-server connection events to scripts; registered now so the boot order holds.
class NetGameMgr : public GameMgr {
    GH_TYPE_BODY(NetGameMgr)
};

}  // namespace host
