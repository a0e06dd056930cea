/*
 * Builds the managers in a fixed order and puts up the loading screen on the way. DepthGameMgr is
 * created ahead of the others because its UI root is where the view is shown, and the mediator
 * registered for that view is how MainGameMgr later reaches the screen.
 */
#include "host/startup/PreloadCommand.h"

#include <memory>

#include "host/core/AppFacade.h"
#include "host/core/LangGameMgr.h"
#include "host/media/AudioGameMgr.h"
#include "host/net/NetGameMgr.h"
#include "host/resources/AssetGameMgr.h"
#include "host/resources/PoolGameMgr.h"
#include "host/resources/TimerGameMgr.h"
#include "host/script/LuaGameMgr.h"
#include "host/startup/MainGameMgr.h"
#include "host/startup/PreloadMediator.h"
#include "host/startup/ThreadGameMgr.h"
#include "host/ui/DepthGameMgr.h"
#include "host/ui/PreloadView.h"
#include "host/util/Util.h"

namespace host {

void PreloadCommand::Execute(const engine::mvc::INotification&) {
    Util::Log("App Preload...");
    AppFacade* facade = AppFacade::Instance();
    DepthGameMgr* depth = facade->AddManager<DepthGameMgr>();
    // If no view comes back, no mediator is registered and the boot goes on without a loading
    // screen.
    if (PreloadView* view = PreloadView::Show(depth->GetUIRoot()))
        facade->RegisterMediator(std::make_shared<PreloadMediator>(view));

    // The order matters: MainGameMgr comes last because its creation starts the startup flow,
    // which relies on every other manager being registered.
    facade->AddManager<LangGameMgr>();
    facade->AddManager<AssetGameMgr>();
    facade->AddManager<LuaGameMgr>();
    facade->AddManager<AudioGameMgr>();
    facade->AddManager<TimerGameMgr>();
    facade->AddManager<NetGameMgr>();
    facade->AddManager<ThreadGameMgr>();
    facade->AddManager<PoolGameMgr>();
    facade->AddManager<MainGameMgr>();
}

}  // namespace host
