#pragma once

#include "host/core/GameMgr.h"

namespace host {

// Plays music, sounds and videos; registered now so the boot order holds.
class AudioGameMgr : public GameMgr {
    GH_TYPE_BODY(AudioGameMgr)
};

}  // namespace host
