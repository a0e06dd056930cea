// Restarting the game without leaving the application, and the repair that goes through it.
#include <filesystem>

#include "engine/core/Engine.h"
#include "host/core/AppFacade.h"
#include "host/core/GameConst.h"
#include "host/resources/AssetGameMgr.h"
#include "host/script/LuaGameMgr.h"
#include "host/startup/MainGameMgr.h"
#include "host/startup/PreloadMediator.h"
#include "host/ui/DepthGameMgr.h"
#include "host/ui/PreloadView.h"
#include "host/util/Util.h"

namespace host {

// Restarts by reloading scene 0; the rest happens in OnSceneLoaded once that scene is up.
void MainGameMgr::ExitGame() {
    Util::Log("Exit Game...");
    engine::Engine* engine = engine::Engine::Current();
    // A running add-on download would otherwise carry on into the restarted game.
    engine->Tasks().Stop("StartAddAsset");
    // Zero means no handler. Replacing a pending one keeps a second call before the scene loads
    // from starting RestartGame twice.
    if (sceneLoadedHandler_) engine->RemoveSceneLoadedHandler(sceneLoadedHandler_);
    sceneLoadedHandler_ =
        engine->AddSceneLoadedHandler([this](int index) { OnSceneLoaded(index); });
    engine->LoadScene(0);
}

// The handler serves one load only: it is removed here so that later scene loads do not restart
// the game.
void MainGameMgr::OnSceneLoaded(int) {
    engine::Engine* engine = engine::Engine::Current();
    engine->RemoveSceneLoadedHandler(sceneLoadedHandler_);
    sceneLoadedHandler_ = 0;
    engine->Tasks().Start(RestartGame(), "RestartGame", this);
}

// Deletes the two cached version lists but none of the files they describe. With no local digests
// to vouch for them, the next version check digests each cached file whose size matches and
// fetches those that differ. The error code overload keeps an absent list from throwing.
void MainGameMgr::RepairGame() {
    Util::Log("Repair Game...");
    std::error_code ec;
    std::filesystem::remove(GameConst::CachePath() + GameConst::FileData, ec);
    std::filesystem::remove(GameConst::CachePath() + GameConst::FileDataTxt, ec);
    ExitGame();
}

void MainGameMgr::ShowNewLoadingScreen() {
    auto* depth = facade->GetManager<DepthGameMgr>();
    PreloadView* view = depth ? PreloadView::Show(depth->GetUIRoot()) : nullptr;
    if (!view) return;
    // A restart before the last pass reached "Startup" still has that pass's mediator.
    if (facade->HasMediator(PreloadMediator::NAME)) facade->RemoveMediator(PreloadMediator::NAME);
    facade->RegisterMediator(std::make_shared<PreloadMediator>(view));
}

// The settings file is not read again; the restart rejoins the startup at LoadConfig. The loading
// screen must be up by then, because ShowLoading reaches it through the new mediator. Scripts
// restart before the bundles are unloaded.
engine::Task MainGameMgr::RestartGame() {
    if (auto* lua = facade->GetManager<LuaGameMgr>()) co_await lua->Restart();
    if (auto* depth = facade->GetManager<DepthGameMgr>()) depth->Initialize();
    co_await engine::NextFrame();
    ShowNewLoadingScreen();
    co_await engine::NextFrame();
    if (auto* asset = facade->GetManager<AssetGameMgr>()) asset->UnloadAllAssetBundle(true);
    co_await engine::NextFrame();
    Util::ClearMemory();
    co_await engine::NextFrame();
    co_await LoadConfig();
}

}  // namespace host
