#include "host/script/LuaGameMgr.h"

#include "engine/core/Node.h"

namespace host {

GH_TYPE(LuaGameMgr, "LuaGameMgr") {
    t.Base<engine::Behaviour>().Component();
    t.Method("Initialize", &LuaGameMgr::Initialize);
}

}  // namespace host
