#include "host/net/NetGameMgr.h"

#include "engine/core/Node.h"

namespace host {

GH_TYPE(NetGameMgr, "NetGameMgr") {
    t.Base<GameMgr>().Component();
}

}  // namespace host
