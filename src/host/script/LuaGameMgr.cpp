/*
 * Takes the script state through its life: start, pause and resume, disposal and rebuilding.
 * InitLoader creates the loader, Initialize has it open the bundles and then runs the main script,
 * and Restart swaps the state for a fresh one. After a restart the scripts stay idle until
 * Initialize is called again.
 */
#include "host/script/LuaGameMgr.h"

#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "host/core/AppFacade.h"
#include "host/resources/AssetGameMgr.h"
#include "host/util/Util.h"

namespace host {

GH_TYPE(LuaGameMgr, "LuaGameMgr") {
    t.Base<engine::lua::LuaClient>().Component();
    t.Method("Initialize", &LuaGameMgr::Initialize);
    t.Method("Restart", &LuaGameMgr::RestartFromScript);
    t.Method("GetFunction", &LuaGameMgr::FunctionForScript);
}

// This object keeps ownership and hands out a plain pointer. A further call destroys the previous
// loader, so pointers to that one must no longer be used.
engine::lua::FileSource* LuaGameMgr::InitLoader() {
    luaLoader_ = std::make_unique<LuaLoader>(AppFacade::Instance()->GetManager<AssetGameMgr>());
    return luaLoader_.get();
}

void LuaGameMgr::Initialize() {
    if (!luaState) {
        Util::LogError("LuaGameMgr.Initialize: there is no script state (a restart is under way)");
        return;
    }
    try {
        // The bundles come first because script files, main.lua included, are read through the
        // loader.
        luaLoader_->InitBundles();
        if (!luaState->IsStarted()) StartLua();
        StartMain();
        if (!GetLooper()) StartLooper();
    } catch (const std::exception& e) {
        Util::LogError(e.what());
    }
}

void LuaGameMgr::StartMain() {
    luaState->DoFile("main.lua");
    std::shared_ptr<engine::lua::LuaFunction> main = luaState->GetFunction("main");
    if (!main)
        throw std::runtime_error("main.lua defines no function main: the scripts did not start");
    try {
        main->Call();
    } catch (...) {
        // The function is released on failure as well as on success. The exception then travels on
        // to Initialize, which logs it, and running_ is not set.
        main->Release();
        throw;
    }
    main->Release();
    running_ = true;
    appPaused = luaState->GetFunction("pause");
    appResume = luaState->GetFunction("resume");
}

std::shared_ptr<engine::lua::LuaFunction> LuaGameMgr::GetFunction(const std::string& name) {
    // Between Restart's DestroyClient and CreateClient there is no state to ask.
    if (!luaState) return nullptr;
    return luaState->GetFunction(name);
}

engine::ScriptFunctionRef LuaGameMgr::FunctionForScript(const std::string& name) {
    return GetFunction(name);
}

void LuaGameMgr::OnApplicationPause(bool paused) {
    if (paused && appPaused && appPaused->IsValid()) {
        appPaused->Call();
        return;
    }
    if (appResume && appResume->IsValid()) appResume->Call();
}

engine::Task LuaGameMgr::Restart() {
    // Whoever asks may be running inside the state (a script, a frame handler, host code that
    // a script called); the state goes only once every call into it has returned.
    co_await engine::NextFrame();
    DestroyClient();
    running_ = false;
    co_await engine::NextFrame();
    CreateClient();
    co_await engine::NextFrame();
}

void LuaGameMgr::RestartFromScript() {
    GetEngine().Tasks().Start(Restart(), "LuaGameMgr.Restart", this);
}

}  // namespace host
