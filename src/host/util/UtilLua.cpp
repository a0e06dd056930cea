#include "host/core/AppFacade.h"
#include "host/script/LuaGameMgr.h"
#include "host/util/Util.h"

namespace host {

std::shared_ptr<engine::lua::LuaFunction> Util::FindLuaFunction(const std::string& name) {
    AppFacade* facade = AppFacade::Instance();
    LuaGameMgr* lua = facade ? facade->GetManager<LuaGameMgr>() : nullptr;
    return lua ? lua->GetFunction(name) : nullptr;
}

}  // namespace host
