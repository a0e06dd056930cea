#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/lua/FileSource.h"
#include "engine/lua/LuaFunction.h"
#include "engine/lua/LuaLooper.h"
#include "engine/lua/LuaState.h"

namespace engine::lua {

// The component that owns a script runtime: on creation it makes the file source, the state,
// opens the native libraries and binds the host's types; `LoadLuaFiles` then starts the
// runtime, runs "main.lua" and starts the per-frame driver. A host that wants to start the
// scripts later overrides the steps. Destruction disposes the state.
class LuaClient : public Behaviour {
    GH_TYPE_BODY(LuaClient)

public:
    ~LuaClient() override;
    // The client whose state is alive, if any: there is one script runtime per application.
    static LuaClient* Instance() { return instance_; }
    LuaState* GetState() const { return luaState.get(); }
    LuaLooper* GetLooper() const { return loop.Get(); }

protected:
    void Awake() override;
    void OnDestroy() override;

    // The creation steps, in order; each may be replaced.
    virtual FileSource* InitLoader();
    virtual void OpenLibs();
    virtual void Bind();
    virtual void LoadLuaFiles();
    // Runs "main.lua" and calls its `main`.
    virtual void StartMain();

    void StartLua();
    void StartLooper();
    // Builds a fresh state through the creation steps.
    void CreateClient();
    // Drops the scene-load subscription, releases the level-loaded function, stops and removes
    // the per-frame driver and disposes the state. Safe to call when there is none.
    void DestroyClient();

    std::unique_ptr<LuaState> luaState;
    Ref<LuaLooper> loop;
    // Called on scene loads when a host fetches it; this host never does.
    std::shared_ptr<LuaFunction> levelLoaded;

private:
    void OnLevelLoaded(int index);

    static LuaClient* instance_;
    std::unique_ptr<FileSource> defaultSource_;
    int sceneHandler_ = 0;
};

}  // namespace engine::lua
