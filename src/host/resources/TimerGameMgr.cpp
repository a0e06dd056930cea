#include "host/resources/TimerGameMgr.h"

#include "engine/core/Node.h"

namespace host {

GH_TYPE(TimerGameMgr, "TimerGameMgr") {
    t.Base<GameMgr>().Component();
}

}  // namespace host
