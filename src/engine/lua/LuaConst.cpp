/*
 * Start values of mutable, process-wide settings; LuaClient::OpenLibs reads openLuaSocket.
 */
#include "engine/lua/LuaConst.h"

namespace engine::lua {

bool LuaConst::openLuaSocket = true;
bool LuaConst::openLuaDebugger = false;
std::string LuaConst::osDir = "Android";

}  // namespace engine::lua
