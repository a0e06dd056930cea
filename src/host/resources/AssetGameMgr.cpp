#include "host/resources/AssetGameMgr.h"

#include "engine/core/Node.h"

namespace host {

GH_TYPE(AssetGameMgr, "AssetGameMgr") {
    t.Base<GameMgr>().Component();
}

}  // namespace host
