#pragma once

#include <memory>
#include <string>

#include "engine/core/Task.h"
#include "engine/lua/LuaClient.h"
#include "host/core/IManager.h"
#include "host/script/LuaLoader.h"

namespace host {

// The script host: owns the one script runtime of the application. Its creation builds the
// state and binds the host's types; `Initialize` opens the script bundles, starts the runtime,
// runs "main.lua" and calls `main`. It is the runtime's client component rather than a
// GameMgr, and implements the manager interface itself.
class LuaGameMgr : public engine::lua::LuaClient, public IManager {
    GH_TYPE_BODY(LuaGameMgr)

public:
    // A script failure while starting is logged with its file, line and traceback, and the
    // scripts stay stopped; the rest of the start-up goes on.
    void Initialize() override;
    // At the next frame disposes the state, and a frame later builds a fresh one; scripts run
    // again only at the next Initialize.
    engine::Task Restart();
    // A global script function by dotted name; none without a state or when it is missing.
    std::shared_ptr<engine::lua::LuaFunction> GetFunction(const std::string& name);
    // Whether `main` ran in the current state.
    bool IsRunning() const { return running_; }

    LuaLoader* luaLoader() const { return luaLoader_.get(); }
    std::shared_ptr<engine::lua::LuaFunction> appPaused;
    std::shared_ptr<engine::lua::LuaFunction> appResume;

protected:
    engine::lua::FileSource* InitLoader() override;
    // The runtime starts only in Initialize, once resources are current.
    void LoadLuaFiles() override {}
    void StartMain() override;
    void OnApplicationPause(bool paused) override;

public:
    // Scripts call Restart from inside the state it disposes; theirs runs as a frame task.
    void RestartFromScript();
    engine::ScriptFunctionRef FunctionForScript(const std::string& name);

private:
    std::unique_ptr<LuaLoader> luaLoader_;
    bool running_ = false;
};

}  // namespace host
