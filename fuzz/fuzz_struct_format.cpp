// struct formats and records: a format string on the first line, the bytes after it.
#include <lua.hpp>

#include <cstddef>
#include <cstdint>

#include <cstdlib>
#include "ModuleHarness.h"
#include "engine/lua/modules/Modules.h"

namespace {

const char* const kHarness = R"(
    function fuzz(data)
        local fmt, bytes = data:match('^([^\n]*)\n(.*)$')
        if not fmt then fmt, bytes = data, '' end
        pcall(struct.size, fmt)
        local values = {pcall(struct.unpack, fmt, bytes)}
        if values[1] then
            table.remove(values, 1)
            table.remove(values)
            pcall(struct.pack, fmt, unpack(values))
        end
    end
)";

void Open(lua_State* L) {
    lua_pushcfunction(L, luaopen_struct);
    lua_call(L, 0, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzsupport::RunModuleHarness(Open, kHarness, data, size);
}
