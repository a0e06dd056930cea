#pragma once

#include <string>

namespace engine::lua {

// The binding layer's settings.
struct LuaConst {
    // The socket libraries are linked in, so the client preloads them.
    static bool openLuaSocket;
    // No remote script debugger is ever opened by this host.
    static bool openLuaDebugger;
    static std::string osDir;
};

}  // namespace engine::lua
