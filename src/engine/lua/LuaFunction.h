#pragma once

#include <lua.hpp>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/ScriptFunction.h"
#include "engine/lua/LuaBinder.h"
#include "engine/lua/LuaState.h"

namespace engine::lua {

// Pushing typed arguments and reading typed results without going through Value, for the
// host's own calls into scripts. A byte buffer travels as one string of its exact length.
inline void Push(lua_State* L, bool v) {
    lua_pushboolean(L, v);
}
template <class N>
requires(std::is_arithmetic_v<N> && !std::is_same_v<N, bool>) void Push(lua_State* L, N v) {
    lua_pushnumber(L, static_cast<lua_Number>(v));
}
inline void Push(lua_State* L, std::string_view v) {
    lua_pushlstring(L, v.data(), v.size());
}
inline void Push(lua_State* L, const std::string& v) {
    lua_pushlstring(L, v.data(), v.size());
}
inline void Push(lua_State* L, const char* v) {
    lua_pushstring(L, v);
}
inline void Push(lua_State* L, std::span<const uint8_t> v) {
    lua_pushlstring(L, reinterpret_cast<const char*>(v.data()), v.size());
}
inline void Push(lua_State* L, const std::vector<uint8_t>& v) {
    Push(L, std::span<const uint8_t>(v));
}
inline void Push(lua_State* L, Object* v) {
    PushObject(L, v);
}
inline void Push(lua_State* L, const Value& v) {
    PushValue(L, v);
}
// The engine's value types arrive as their script value types (Vector3 with x, y, z).
template <EngineValueType T>
void Push(lua_State* L, const T& v) {
    PushValue(L, ValueTraits<T>::To(v));
}

template <class R>
R Read(lua_State* L, int index) {
    if constexpr (std::is_same_v<R, bool>) {
        return lua_toboolean(L, index) != 0;
    } else if constexpr (std::is_arithmetic_v<R>) {
        return static_cast<R>(lua_tonumber(L, index));
    } else if constexpr (std::is_same_v<R, std::string>) {
        size_t n = 0;
        const char* s = lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER
                            ? lua_tolstring(L, index, &n)
                            : nullptr;
        return s ? std::string(s, n) : std::string();
    } else {
        static_assert(std::is_same_v<R, Value>, "a result is a number, bool, string or Value");
        return ToValue(L, index);
    }
}

// A reference to a script function, valid only while the state that made it lives: after
// the state is disposed the reference reads as absent and calling it is an error.
class LuaFunction : public ScriptFunction {
public:
    LuaFunction(LuaState& state, int ref, std::string name);
    ~LuaFunction() override;
    LuaFunction(const LuaFunction&) = delete;
    LuaFunction& operator=(const LuaFunction&) = delete;

    bool IsValid() const override { return !life_.expired() && ref_ != LUA_NOREF; }
    const std::string& Name() const { return name_; }
    // Gives the reference back to the state; the object reads as absent afterwards.
    void Release();

    // Calls with up to three typed arguments, discarding results.
    template <class... A>
    void Call(const A&... args) {
        static_assert(sizeof...(A) <= 3, "scripts are called with at most three arguments");
        [[maybe_unused]] lua_State* L = Begin();
        (Push(L, args), ...);
        state_->ProtectedCall(sizeof...(A), 0);
    }
    // Calls and converts the first result.
    template <class R, class... A>
    R Invoke(const A&... args) {
        static_assert(sizeof...(A) <= 3, "scripts are called with at most three arguments");
        lua_State* L = Begin();
        (Push(L, args), ...);
        state_->ProtectedCall(sizeof...(A), 1);
        R result = Read<R>(L, -1);
        lua_pop(L, 1);
        return result;
    }

    Value Call(std::span<const Value> args) override;

    // Pushes the function onto its own state's stack.
    void PushFunction() const;
    LuaState* State() const { return IsValid() ? state_ : nullptr; }

private:
    lua_State* Begin();

    LuaState* state_;
    std::weak_ptr<LuaState::Core> life_;
    int ref_;
    std::string name_;
};

// Calls a global function by dotted name without holding a reference: what a fetch, a call and
// a release amount to. False when the name does not lead to a function. Written out here, with
// nothing but the runtime's own calls between the host and the script.
template <class... A>
bool CallByName(LuaState& state, std::string_view name, const A&... args) {
    static_assert(sizeof...(A) <= 3, "scripts are called with at most three arguments");
    lua_State* L = state.L();
    const int caller = state.CallerRef(name, sizeof...(A), false);
    lua_rawgeti(L, LUA_REGISTRYINDEX, state.HandlerRef());
    const int handler = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, caller);
    (Push(L, args), ...);
    if (lua_pcall(L, sizeof...(A), 0, handler) != 0) return state.CallByNameFailed(name, handler);
    lua_settop(L, handler - 1);
    return true;
}

// The same, converting the first result; R's default when the name does not resolve.
template <class R, class... A>
R InvokeByName(LuaState& state, std::string_view name, const A&... args) {
    static_assert(sizeof...(A) <= 3, "scripts are called with at most three arguments");
    lua_State* L = state.L();
    const int caller = state.CallerRef(name, sizeof...(A), true);
    lua_rawgeti(L, LUA_REGISTRYINDEX, state.HandlerRef());
    const int handler = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, caller);
    (Push(L, args), ...);
    if (lua_pcall(L, sizeof...(A), 1, handler) != 0) {
        state.CallByNameFailed(name, handler);
        return R{};
    }
    R result = Read<R>(L, handler + 1);
    lua_settop(L, handler - 1);
    return result;
}

}  // namespace engine::lua
