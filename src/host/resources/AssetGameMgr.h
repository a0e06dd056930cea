#pragma once

#include "host/core/GameMgr.h"

namespace host {

// Loads assets from bundles with dependency counting; registered now so the boot order holds.
class AssetGameMgr : public GameMgr {
    GH_TYPE_BODY(AssetGameMgr)
};

}  // namespace host
