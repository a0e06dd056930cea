#pragma once

#include <memory>
#include <string>

#include "host/core/GameMgr.h"
#include "host/core/PreloadViewData.h"

namespace host {

// Drives the host from a bare start until the game's resources are ready, then sends "Startup".
class MainGameMgr : public GameMgr {
    GH_TYPE_BODY(MainGameMgr)

public:
    // Sets the loading screen's model (progress capped at 1) and sends "UpdateProgress".
    void UpdateProgress(const std::string& label, float progress);
    // The flow's last step: "Update complete" at 1, then "Startup".
    void UpdateVersionFinish();

    std::shared_ptr<PreloadViewData> ViewData;
    bool AddRequestState = true;

protected:
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace host
