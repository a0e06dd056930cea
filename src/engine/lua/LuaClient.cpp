/*
 * Runs the life of one script runtime on a component: Awake builds it and OnDestroy takes it down.
 * CreateClient goes from file source to state, native libraries, host types and scene-load
 * subscription, then LoadLuaFiles starts the scripts. DestroyClient undoes this with the state
 * last, since the function reference and the looper both depend on it.
 */
#include "engine/lua/LuaClient.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/lua/LuaConst.h"
#include "engine/lua/modules/Modules.h"

// The modules' open functions, from Debian's static libraries; their own headers pull in
// private headers that the packages do not ship.
extern "C" {
int luaopen_lpeg(lua_State* L);
int luaopen_socket_core(lua_State* L);
int luaopen_mime_core(lua_State* L);
int luaopen_cjson(lua_State* L);
int luaopen_cjson_safe(lua_State* L);
}

namespace engine::lua {

GH_TYPE(LuaClient, "LuaClient") {
    t.Namespace("engine");
    t.Base<Behaviour>();
}

LuaClient* LuaClient::instance_ = nullptr;

// A client that never woke, or whose node went without its destruction hook, must not stay
// the instance.
LuaClient::~LuaClient() {
    if (instance_ == this) instance_ = nullptr;
}

void LuaClient::Awake() {
    CreateClient();
}

void LuaClient::OnDestroy() {
    DestroyClient();
}

FileSource* LuaClient::InitLoader() {
    defaultSource_ = std::make_unique<FileSource>();
    return defaultSource_.get();
}

void LuaClient::OpenLibs() {
    luaState->OpenLibrary(luaopen_sproto_core);
    luaState->OpenLibrary(luaopen_pb);
    luaState->OpenLibrary(luaopen_struct);
    luaState->OpenLibrary(luaopen_lpeg);
    if (LuaConst::openLuaSocket) {
        luaState->Preload("socket.core", luaopen_socket_core);
        luaState->Preload("mime.core", luaopen_mime_core);
    }
    luaState->OpenIntoLoaded("cjson", luaopen_cjson);
    luaState->OpenIntoLoaded("cjson.safe", luaopen_cjson_safe);
}

void LuaClient::Bind() {
    luaState->Bind();
}

void LuaClient::LoadLuaFiles() {
    StartLua();
    StartMain();
    StartLooper();
}

// The file runs first so that the lookup can find what it defines; if no `main` is found, the call
// is skipped.
void LuaClient::StartMain() {
    luaState->DoFile("main.lua");
    if (auto main = luaState->GetFunction("main")) {
        main->Call();
        main->Release();
    }
}

void LuaClient::StartLua() {
    luaState->Start();
}

void LuaClient::StartLooper() {
    LuaLooper* looper = GetNode()->AddComponent<LuaLooper>();
    loop = looper;
    looper->StartLooper(*luaState);
}

void LuaClient::CreateClient() {
    FileSource* source = InitLoader();
    luaState = std::make_unique<LuaState>(source);
    OpenLibs();
    // Drops whatever opening the libraries left on the stack, so binding starts from an empty one.
    luaState->SetTop(0);
    Bind();
    // Set before the scripts load, so host code they call can already reach this client through
    // Instance().
    instance_ = this;
    sceneHandler_ = GetEngine().AddSceneLoadedHandler([this](int index) { OnLevelLoaded(index); });
    LoadLuaFiles();
}

void LuaClient::DestroyClient() {
    // A null state marks a client never created or already destroyed, so a repeated call does
    // nothing.
    if (!luaState) return;
    if (sceneHandler_) {
        if (Engine* engine = Engine::Current()) engine->RemoveSceneLoadedHandler(sceneHandler_);
        sceneHandler_ = 0;
    }
    // Must precede the state's reset: Release returns the registry slot only while the state
    // lives.
    if (levelLoaded) levelLoaded->Release();
    levelLoaded.reset();
    if (LuaLooper* looper = loop.Get()) Object::DestroyImmediate(looper);
    loop = nullptr;
    luaState.reset();
    if (instance_ == this) instance_ = nullptr;
}

// A script error is logged here rather than thrown into the engine's scene-load callback.
void LuaClient::OnLevelLoaded(int index) {
    if (!levelLoaded || !levelLoaded->IsValid()) return;
    try {
        levelLoaded->Call(index);
    } catch (const std::exception& e) {
        Log::Exception(e.what());
    }
}

}  // namespace engine::lua
