/*
 * Forwards the engine's frame callbacks to script events. StartLooper has to run first: it stores
 * a registry reference to each event table, and the callbacks pass theirs to Beat, which does
 * nothing while a reference is empty or its state is gone.
 */
#include "engine/lua/LuaLooper.h"

#include <lua.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine::lua {

GH_TYPE(LuaLooper, "LuaLooper") {
    t.Namespace("engine");
    t.Base<Behaviour>().Component();
}

std::shared_ptr<LuaFunction> LuaLooper::FetchEvent(LuaState& state, const char* name) {
    lua_State* L = state.L();
    state.PushPath(name);
    // PushPath leaves exactly one value, nil on a failed path, so one pop rebalances the stack
    // before the throw.
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        throw LuaError(std::string("the frame event ") + name +
                           " is not defined: the runtime's base scripts have not run",
                       "");
    }
    // Pops the table into the registry; calling it later relies on its __call metamethod.
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    return std::make_shared<LuaFunction>(state, ref, name);
}

void LuaLooper::StartLooper(LuaState& state) {
    update_ = FetchEvent(state, "UpdateBeat");
    lateUpdate_ = FetchEvent(state, "LateUpdateBeat");
    fixedUpdate_ = FetchEvent(state, "FixedUpdateBeat");
}

template <class... A>
void LuaLooper::Beat(const std::shared_ptr<LuaFunction>& event, const A&... args) {
    if (!event || !event->IsValid()) return;
    try {
        event->Call(args...);
    } catch (const std::exception& e) {
        Log::Exception(e.what());
    }
}

void LuaLooper::Update() {
    Engine& engine = GetEngine();
    Beat(update_, engine.deltaTime, engine.unscaledDeltaTime);
}

void LuaLooper::LateUpdate() {
    Beat(lateUpdate_);
}

void LuaLooper::FixedUpdate() {
    Beat(fixedUpdate_, GetEngine().fixedDeltaTime);
}

void LuaLooper::OnDestroy() {
    // With the pointers empty, IsRunning reads false and any later beat returns early.
    update_.reset();
    lateUpdate_.reset();
    fixedUpdate_.reset();
}

}  // namespace engine::lua
