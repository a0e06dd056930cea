/*
 * Holds a script function through a registry reference, which keeps it from being collected until
 * Release. The state pointer is used only after life_ shows the state still exists, except in
 * PushFunction, whose caller must ensure that.
 */
#include "engine/lua/LuaFunction.h"

#include <stdexcept>

namespace engine::lua {

LuaFunction::LuaFunction(LuaState& state, int ref, std::string name)
    : state_(&state), life_(state.Life()), ref_(ref), name_(std::move(name)) {}

LuaFunction::~LuaFunction() {
    Release();
}

void LuaFunction::Release() {
    if (ref_ != LUA_NOREF && !life_.expired()) luaL_unref(state_->L(), LUA_REGISTRYINDEX, ref_);
    // Makes a second Release, such as the destructor's, do nothing.
    ref_ = LUA_NOREF;
}

lua_State* LuaFunction::Begin() {
    if (life_.expired())
        throw std::logic_error("script function '" + name_ + "' belongs to a closed script state");
    if (ref_ == LUA_NOREF) throw std::logic_error("script function '" + name_ + "' was released");
    lua_State* L = state_->L();
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
    return L;
}

void LuaFunction::PushFunction() const {
    lua_rawgeti(state_->L(), LUA_REGISTRYINDEX, ref_);
}

Value LuaFunction::Call(std::span<const Value> args) {
    lua_State* L = Begin();
    for (const Value& v : args) PushValue(L, v);
    // With two arguments, the function and both values give way to one result, popped after
    // conversion.
    state_->ProtectedCall(static_cast<int>(args.size()), 1);
    Value result = ToValue(L, -1);
    lua_pop(L, 1);
    return result;
}

}  // namespace engine::lua
