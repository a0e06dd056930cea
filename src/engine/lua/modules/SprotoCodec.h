#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/lua/modules/SprotoSchema.h"

struct lua_State;

namespace engine::lua::sproto {

// Between Lua tables and the wire format. Errors are raised as Lua errors naming the type
// and field at fault.
class SprotoCodec {
public:
    // Encodes the table at `index` as a record of `type`.
    static std::string Encode(lua_State* L, const Type& type, int index);
    // Decodes one record into the table on the top of the stack; returns the bytes used.
    static size_t Decode(lua_State* L, const Type& type, const uint8_t* data, size_t size);
    // Pushes a table holding every field's empty value.
    static void PushDefault(lua_State* L, const Type& type);

    // 0-packing: zero bytes of each 8-byte group are left out behind a bitmap.
    static std::string Pack(const uint8_t* data, size_t size);
    // False when the packed bytes end early.
    static bool Unpack(const uint8_t* data, size_t size, std::string& out);
};

}  // namespace engine::lua::sproto
