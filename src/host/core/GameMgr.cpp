#include "host/core/GameMgr.h"

#include "host/core/AppFacade.h"

namespace host {

GH_TYPE(GameMgr, "GameMgr") {
    t.Base<engine::Behaviour>();
    t.Field("isInit", &GameMgr::isInit);
    t.Method("Initialize", &GameMgr::Initialize);
}

GameMgr::GameMgr() : facade(AppFacade::Instance()) {}

}  // namespace host
