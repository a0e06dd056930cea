#include "host/core/ThreadGameMgr.h"

#include "engine/core/Node.h"

namespace host {

GH_TYPE(ThreadGameMgr, "ThreadGameMgr") {
    t.Base<GameMgr>().Component();
}

}  // namespace host
