#include "host/script/LuaGameMgr.h"
#include "host/util/Util.h"

namespace host {

engine::lua::LuaState* Util::LuaState() {
    // The script host is the one client of the runtime; asking the client spares every call a
    // registry lookup by name.
    engine::lua::LuaClient* lua = engine::lua::LuaClient::Instance();
    return lua ? lua->GetState() : nullptr;
}

}  // namespace host
