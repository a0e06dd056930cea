#include "host/core/LangGameMgr.h"

#include "engine/core/Node.h"

namespace host {

GH_TYPE(LangGameMgr, "LangGameMgr") {
    t.Base<GameMgr>().Component();
}

}  // namespace host
