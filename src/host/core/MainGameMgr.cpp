#include "host/core/MainGameMgr.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "host/core/AppFacade.h"
#include "host/core/Notice.h"
#include "host/util/Util.h"

namespace host {

GH_TYPE(MainGameMgr, "MainGameMgr") {
    t.Base<GameMgr>().Component();
    t.Field("AddRequestState", &MainGameMgr::AddRequestState);
    t.Method("UpdateProgress", &MainGameMgr::UpdateProgress);
    t.Method("UpdateVersionFinish", &MainGameMgr::UpdateVersionFinish);
}

void MainGameMgr::Awake() {
    ViewData = std::make_shared<PreloadViewData>();
    // The root carries every manager; it must outlive scene loads, restarts included.
    engine::Engine::DontDestroyOnLoad(GetNode());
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
    facade->SendNotification(Notice::STARTUP);
}

void MainGameMgr::OnDestroy() {
    Util::Log("MainGameMgr was destroyed");
}

}  // namespace host
