#pragma once

#include <cstddef>
#include <string>

struct lua_State;

namespace engine::lua::pb {

// pack(fmt, ...) -> string: the buffer module's packing without a buffer.
int PackToString(lua_State* L);
// unpack(data, fmt, ...) -> values: the slice module's reading over a string.
int UnpackString(lua_State* L);
// tohex(data [, i [, j]]), result(data [, i [, j]]) and fromhex(s), where data is a string,
// a buffer or a slice.
int ToHex(lua_State* L);
int Result(lua_State* L);
int FromHex(lua_State* L);

// The bytes of a string, of a buffer, or of what is left in a slice's current view.
bool ToBytes(lua_State* L, int index, const char*& data, size_t& size);
// The buffer at `index`, or null when it is something else.
std::string* TestBuffer(lua_State* L, int index);
// Pushes a new slice over a copy of the bytes.
void PushSlice(lua_State* L, const char* data, size_t size);

}  // namespace engine::lua::pb
