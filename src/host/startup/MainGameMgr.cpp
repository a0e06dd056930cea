/*
 * Runs the start-up as a chain of coroutines: Awake starts LoadSetting, which leads to LoadConfig
 * and from there either straight to UpdateVersionFinish or through ExtractStream to CheckVersion.
 * ExitGame and RepairGame enter the chain again by loading scene 0, whose loaded handler starts
 * RestartGame, and that rejoins at LoadConfig. Progress travels through the shared ViewData and a
 * notification sent after each change.
 */
#include "host/startup/MainGameMgr.h"

#include <algorithm>
#include <atomic>
#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/io/FileUtil.h"
#include "engine/io/Preferences.h"
#include "host/core/AppFacade.h"
#include "host/core/GameConfig.h"
#include "host/core/GameConst.h"
#include "host/core/GameSetting.h"
#include "host/core/Notice.h"
#include "host/resources/AssetGameMgr.h"
#include "host/script/LuaGameMgr.h"
#include "host/startup/PreloadMediator.h"
#include "host/startup/ThreadEvent.h"
#include "host/startup/ThreadGameMgr.h"
#include "host/ui/DepthGameMgr.h"
#include "host/ui/PreloadView.h"
#include "host/util/Util.h"

namespace host {

GH_TYPE(MainGameMgr, "MainGameMgr") {
    t.Base<GameMgr>().Component();
    t.Field("AddRequestState", &MainGameMgr::AddRequestState);
    t.Method("UpdateProgress", &MainGameMgr::UpdateProgress);
    t.Method("UpdateVersionFinish", &MainGameMgr::UpdateVersionFinish);
    t.Method("CheckGameAddAsset", &MainGameMgr::CheckGameAddAsset);
    t.Method("ExitGame", &MainGameMgr::ExitGame);
    t.Method("RepairGame", &MainGameMgr::RepairGame);
}

namespace {

constexpr float kConfigRetrySeconds = 3;
constexpr const char* kVersionKey = "Version";

// What the extraction worker reports, read by the main thread at the end of each frame. The
// callback stays in the worker's slot after the job, so it owns this through a shared_ptr.
struct ExtractionState {
    // Atomic because the worker thread writes these while the main thread reads them.
    std::atomic<float> progress{0};
    std::atomic<bool> finished{false};
};

}  // namespace

void MainGameMgr::Awake() {
    ViewData = std::make_shared<PreloadViewData>();
    // The root carries every manager; it must outlive scene loads, restarts included.
    engine::Engine::DontDestroyOnLoad(GetNode());
    gamesdk = VANTOGAMESDK::GetInstance();
    engine::Engine::Current()->Tasks().Start(LoadSetting(), "LoadSetting", this);
}

void MainGameMgr::OnDestroy() {
    // The handler captures `this`, so it must not stay registered once the object is gone. Zero
    // means that none is registered.
    if (sceneLoadedHandler_)
        engine::Engine::Current()->RemoveSceneLoadedHandler(sceneLoadedHandler_);
    Util::Log("MainGameMgr was destroyed");
}

// The same ViewData object is changed in place and sent each time, so whoever keeps the pointer
// sees the latest values rather than a snapshot.
void MainGameMgr::UpdateProgress(const std::string& label, float progress) {
    ViewData->label = label;
    ViewData->progress = std::min(progress, 1.0f);
    facade->SendNotification(Notice::UPDATE_PROGRESS, ViewData);
}

void MainGameMgr::UpdateVersionFinish() {
    Util::Log("Check version finish...");
    Util::ClearMemory();
    UpdateProgress("Update complete", 1);
    ++startupsSent_;
    facade->SendNotification(Notice::STARTUP);
}

engine::Task MainGameMgr::LoadSetting() {
    std::string path = GameConst::GameSettingPath();
    Util::Log("Load GameSetting: \n" + path);
    std::vector<uint8_t> bytes;
    if (path.find("://") != std::string::npos) {
        auto request = engine::WebRequest::Get(path);
        co_await request;
        if (request->IsError()) {
            Util::Log("Failed to Load Setting Xml: " + path + "\n" + request->Error());
            // Unlike the remote configuration, the settings are not retried: the chain ends here
            // and LoadConfig is not reached.
            co_return;
        }
        bytes = request->Data();
    } else {
        try {
            bytes = engine::file::ReadAll(path);
        } catch (const std::exception& e) {
            Util::Log("Failed to Load gameconfig Xml: " + path + "\n" + e.what());
            co_return;
        }
    }
    Util::Log("Read gameconfig File...");
    try {
        GameSetting::Parse(bytes, path).Apply();
    } catch (const std::exception& e) {
        // An invalid settings file has no recovery; say so even before logging is on.
        Util::LogError(e.what());
        co_return;
    }
    co_await LoadConfig();
}

engine::Task MainGameMgr::LoadConfig() {
    // Tries until the configuration arrives, with no limit on attempts. The address is built anew
    // in each round, so a retry gets its own NoCache query.
    for (;;) {
        std::string url = Util::NoCache(GameConst::ConfigPath());
        Util::Log("Load Config File: " + url);
        UpdateProgress("Loading config file", 0);
        auto request = engine::WebRequest::Get(url);
        co_await request;
        if (!request->IsError()) {
            UpdateProgress("Loading config file", 1);
            std::string text = request->Text();
            Util::Log("Load config finish\n" + text);
            GameConfig::Set(text);
            break;
        }
        Util::Log("Failed to Load Config File: " + url + "\n" + request->Error());
        // Drops the failed request before the wait instead of holding it through the pause.
        request.reset();
        co_await engine::WaitForSeconds(kConfigRetrySeconds);
    }
    GameConst::ApplyConfig();
    // In this mode resources are read from the package rather than the cache, so extraction and
    // the version check are skipped.
    if (GameConst::GameState) {
        ShowLoading(false);
        UpdateVersionFinish();
        co_return;
    }
    ShowLoading(true);
    co_await ExtractStream();
}

void MainGameMgr::ShowLoading(bool flag) {
    // Without a registered mediator, or without a view on it, the call does nothing.
    auto mediator = facade->RetrieveMediatorAs<PreloadMediator>(PreloadMediator::NAME);
    if (PreloadView* view = mediator ? mediator->View() : nullptr) view->Loading(flag);
}

engine::Task MainGameMgr::ExtractStream() {
    // Extraction depends on the version recorded by the last completed one. With "1.0" stored and
    // AppVersion at "1.1" it runs; on the next start both are equal and the flow goes directly to
    // CheckVersion.
    if (engine::Preferences::GetString(kVersionKey) != GameConst::AppVersion) {
        UpdateProgress("Extracting files", 0);
        auto ev = std::make_shared<ThreadEvent>(Notice::EXTRACT_STREAM);
        ev->evParams = {engine::Value(std::string()), engine::Value(GameConst::CachePath())};
        auto state = std::make_shared<ExtractionState>();
        auto* worker = facade->GetManager<ThreadGameMgr>();
        if (!worker) {
            Util::LogError("cannot extract the packaged resources: there is no ThreadGameMgr");
            co_return;
        }
        // The callback only stores into the atomics. The view model and the notifications are left
        // to the loop below, which runs on the main thread.
        worker->AddEvent(ev, [state](const NotiData& data) {
            if (data.evName == Notice::EXTRACT_UPDATE) {
                state->progress.store(std::any_cast<float>(data.evParam));
            } else if (data.evName == Notice::EXTRACT_FINISH) {
                state->finished.store(true);
            }
        });
        while (!state->finished.load()) {
            UpdateProgress("Extracting files", state->progress.load());
            // Hands the main thread back until the end of the frame; without this the loop would
            // block the very frames that show the progress.
            co_await engine::EndOfFrame();
        }
        // Recorded only after the worker has reported the finish, so an extraction cut short by
        // closing the application runs again at the next start.
        engine::Preferences::SetString(kVersionKey, GameConst::AppVersion);
        Util::Log("Extract zip file finish.");
        UpdateProgress("Extract finish", 1);
    }
    co_await CheckVersion();
}

void MainGameMgr::ExitGame() {
    Util::Log("Exit Game...");
    engine::Engine* engine = engine::Engine::Current();
    // An add-on download still under way is stopped by its task name before the scene changes.
    engine->Tasks().Stop("StartAddAsset");
    // A second call before the scene has loaded replaces the earlier handler; with both
    // registered, one load would start two restarts.
    if (sceneLoadedHandler_) engine->RemoveSceneLoadedHandler(sceneLoadedHandler_);
    sceneLoadedHandler_ =
        engine->AddSceneLoadedHandler([this](int index) { OnSceneLoaded(index); });
    engine->LoadScene(0);
}

void MainGameMgr::OnSceneLoaded(int) {
    engine::Engine* engine = engine::Engine::Current();
    // The handler serves one load only. Left in place, it would restart the game at every later
    // scene load as well.
    engine->RemoveSceneLoadedHandler(sceneLoadedHandler_);
    sceneLoadedHandler_ = 0;
    engine->Tasks().Start(RestartGame(), "RestartGame", this);
}

void MainGameMgr::RepairGame() {
    Util::Log("Repair Game...");
    // With the error_code overload a failed removal does not throw, and a missing file is not an
    // error, so the restart goes ahead either way.
    std::error_code ec;
    std::filesystem::remove(GameConst::CachePath() + GameConst::FileData, ec);
    std::filesystem::remove(GameConst::CachePath() + GameConst::FileDataTxt, ec);
    ExitGame();
}

void MainGameMgr::ShowNewLoadingScreen() {
    auto* depth = facade->GetManager<DepthGameMgr>();
    PreloadView* view = depth ? PreloadView::Show(depth->GetUIRoot()) : nullptr;
    // Leaving before the mediator is touched keeps the existing one registered when no new view
    // could be made.
    if (!view) return;
    // A restart before the last pass reached "Startup" still has that pass's mediator.
    if (facade->HasMediator(PreloadMediator::NAME)) facade->RemoveMediator(PreloadMediator::NAME);
    facade->RegisterMediator(std::make_shared<PreloadMediator>(view));
}

// The script state goes before the bundles are unloaded, since its scripts were loaded from them.
// The new loading screen is put up before that unload, and frames are let through between the
// steps. A manager that is absent is skipped.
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
    // Rejoins the chain after LoadSetting, so the settings applied at the first start stay in
    // force while the remote configuration is fetched again.
    co_await LoadConfig();
}

}  // namespace host
