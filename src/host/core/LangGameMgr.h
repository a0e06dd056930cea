#pragma once

#include "host/core/GameMgr.h"

namespace host {

// Chooses and keeps the game's language; the choice rules arrive with localisation.
class LangGameMgr : public GameMgr {
    GH_TYPE_BODY(LangGameMgr)
};

}  // namespace host
