#pragma once

struct lua_State;

namespace engine::lua::pb {

// pack(fmt, ...) -> string: the buffer module's packing without a buffer.
int PackToString(lua_State* L);
// unpack(data, fmt, ...) -> values: the slice module's reading over a string.
int UnpackString(lua_State* L);
// tohex(s [, i [, j]]) and fromhex(s).
int ToHex(lua_State* L);
int FromHex(lua_State* L);

}  // namespace engine::lua::pb
