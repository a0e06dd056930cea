#include "host/startup/StartupCommand.h"

#include "host/core/AppFacade.h"
#include "host/core/LangGameMgr.h"
#include "host/media/AudioGameMgr.h"
#include "host/net/NetGameMgr.h"
#include "host/resources/AssetGameMgr.h"
#include "host/script/LuaGameMgr.h"
#include "host/startup/PreloadMediator.h"
#include "host/ui/PreloadView.h"
#include "host/util/Util.h"

namespace host {

void StartupCommand::Execute(const engine::mvc::INotification&) {
    Util::Log("App Startup...");
    AppFacade* facade = AppFacade::Instance();
    auto* lang = facade->GetManager<LangGameMgr>();
    auto* lua = facade->GetManager<LuaGameMgr>();
    auto* asset = facade->GetManager<AssetGameMgr>();
    auto* net = facade->GetManager<NetGameMgr>();
    auto* audio = facade->GetManager<AudioGameMgr>();

    // The language picks the font bundle, so it comes before the bundle index; the bundles
    // come before the script host, which loads script bundles and runs main.
    for (IManager* manager :
         {static_cast<IManager*>(lang), static_cast<IManager*>(asset), static_cast<IManager*>(lua),
          static_cast<IManager*>(net), static_cast<IManager*>(audio)})
        if (manager) manager->Initialize();

    if (auto mediator = facade->RetrieveMediatorAs<PreloadMediator>(PreloadMediator::NAME)) {
        if (PreloadView* view = mediator->View()) engine::Object::Destroy(view->GetNode());
        facade->RemoveMediator(PreloadMediator::NAME);
    }
}

}  // namespace host
