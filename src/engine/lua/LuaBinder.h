#pragma once

#include "engine/core/TypeRegistry.h"
#include "engine/core/Value.h"

struct lua_State;

namespace engine::lua {

// Builds the class tables of every registered type and converts between script values and
// host values. Host objects travel as userdata holding a weak handle, so a destroyed object
// reads as absent; objects made by a script's New are owned by the script until collected.
void BindTypes(lua_State* L, const TypeRegistry& registry);

// Pushes a host object (nil for null or destroyed); the same live object always gives the
// same userdata while the script holds it.
void PushObject(lua_State* L, Object* object);
void PushValue(lua_State* L, const Value& value);
// An engine value type as its script value type: a table of its fields (x, y, z) whose
// metatable is the type's class table (Vector3).
void PushValueStruct(lua_State* L, const ValueStruct& value);
// A script value as a host value: numbers with no fraction become integers, value-type tables
// (Vector3.New(1, 2, 3)) value structs, other tables their array part as a list, functions a
// ScriptFunctionRef.
Value ToValue(lua_State* L, int index);
// The live object a userdata refers to, or null for anything else or a destroyed object.
Object* ToObject(lua_State* L, int index);

}  // namespace engine::lua
