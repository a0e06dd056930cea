#include "host/startup/SplashCommand.h"

#include "host/core/AppFacade.h"
#include "host/core/Notice.h"
#include "host/ui/DepthGameMgr.h"
#include "host/util/Util.h"

namespace host {

void SplashCommand::Execute(const engine::mvc::INotification&) {
    Util::Log("App Splash...");
    AppFacade::Instance()->AddManager<DepthGameMgr>()->Initialize();
    SendNotification(Notice::PRELOAD);
}

}  // namespace host
