#pragma once

struct lua_State;

// The native script modules written here; each open function registers its module in the
// loaded-modules table (and, as the scripts expect of `struct`, as a global) and returns it.
extern "C" {
int luaopen_struct(lua_State* L);
int luaopen_sproto_core(lua_State* L);
int luaopen_pb(lua_State* L);
int luaopen_pb_buffer(lua_State* L);
int luaopen_pb_slice(lua_State* L);
int luaopen_pb_conv(lua_State* L);
int luaopen_pb_io(lua_State* L);
int luaopen_pb_unsafe(lua_State* L);
}
