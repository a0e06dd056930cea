#include "host/resources/PoolGameMgr.h"

#include "engine/core/Node.h"

namespace host {

GH_TYPE(PoolGameMgr, "PoolGameMgr") {
    t.Base<GameMgr>().Component();
}

}  // namespace host
