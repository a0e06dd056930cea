#include "host/startup/MainGameMgr.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/io/WebRequest.h"
#include "host/core/AppFacade.h"
#include "host/core/BuildSettings.h"
#include "host/core/Notice.h"
#include "host/util/UpdateSignature.h"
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

void MainGameMgr::Awake() {
    ViewData = std::make_shared<PreloadViewData>();
    // The root carries every manager; it must outlive scene loads, restarts included.
    engine::Engine::DontDestroyOnLoad(GetNode());
    gamesdk = VANTOGAMESDK::GetInstance();
    engine::Engine::Current()->Tasks().Start(LoadSetting(), "LoadSetting", this);
}

void MainGameMgr::OnDestroy() {
    if (sceneLoadedHandler_)
        engine::Engine::Current()->RemoveSceneLoadedHandler(sceneLoadedHandler_);
    Util::Log("MainGameMgr was destroyed");
}

void MainGameMgr::UpdateProgress(const std::string& label, float progress) {
    ViewData->label = label;
    ViewData->progress = std::min(progress, 1.0f);
    facade->SendNotification(Notice::UPDATE_PROGRESS, ViewData);
}

void MainGameMgr::UpdateVersionFinish() {
    Util::Log("Check version finish...");
    Util::ClearMemory();
    UpdateProgress("Update complete", 1);
    // A manager that cannot initialise leaves the game unable to run: that start has failed,
    // and says why, rather than passing for one that started.
    try {
        facade->SendNotification(Notice::STARTUP);
        ++startupsSent_;
    } catch (const std::exception& e) {
        startupFailure_ = e.what();
        Util::LogError("the start-up failed: " + startupFailure_);
    }
}

engine::Task MainGameMgr::FetchText(const std::string& base, TextFetch& fetch) {
    auto request = engine::WebRequest::Get(fetch.url);
    co_await request;
    if (request->IsError()) {
        fetch.error = request->Error();
        co_return;
    }
    fetch.text = request->Text();
    const BuildSettings* settings = BuildSettings::Current();
    if (!settings || !settings->UpdatePublicKey) co_return;
    std::string sigUrl = Util::NoCache(UpdateSignature::SignatureName(base));
    auto signature = engine::WebRequest::Get(sigUrl);
    co_await signature;
    std::string why = signature->IsError() ? "no signature: " + signature->Error()
                                           : UpdateSignature::Verify(*settings->UpdatePublicKey,
                                                                     fetch.text, signature->Text());
    if (!why.empty()) {
        fetch.error = why + " (" + UpdateSignature::SignatureName(base) + ")";
        fetch.text.clear();
    }
}

}  // namespace host
