#pragma once

#include <string>
#include <vector>

#include "engine/core/TypeRegistry.h"

namespace engine::lua {

// A luacheck configuration (Lua text) naming what scripts may read of the host: every class
// table of the registry with its members (static properties that scripts may write are
// writable fields), every global the runtime's base scripts leave behind with its fields, on
// top of LuaJIT's standard library. `scriptGlobals` are the globals scripts define for the
// host to call ("main", "network"), which they may set. Anything else a script reads or sets
// at global scope, or a member of a host class that does not exist, is then a finding.
std::string GenerateLuacheckConfig(const TypeRegistry& registry,
                                   const std::vector<std::string>& scriptGlobals);

}  // namespace engine::lua
