#include "host/core/AppFacade.h"

#include "host/core/Notice.h"
#include "host/core/PreloadCommand.h"
#include "host/core/SplashCommand.h"
#include "host/core/StartupCommand.h"
#include "host/util/Util.h"

namespace host {

AppFacade* AppFacade::Instance() {
    return InstanceAs<AppFacade>();
}

void AppFacade::InitializeController() {
    Facade::InitializeController();
    RegisterCommand<SplashCommand>(Notice::SPLASH);
    RegisterCommand<PreloadCommand>(Notice::PRELOAD);
    RegisterCommand<StartupCommand>(Notice::STARTUP);
}

void AppFacade::Startup(engine::Node* main) {
    Util::Log("Facade Startup.");
    mMainObject = main;
    SendNotification(Notice::SPLASH);
}

IManager* AppFacade::GetManagerByName(const std::string& name) const {
    auto it = mManagers.find(name);
    if (it == mManagers.end()) return nullptr;
    return dynamic_cast<IManager*>(it->second.Get());
}

// Not an engine object, so scripts reach the one facade through static members; "Instance"
// gives them the stand-in that old scripts call as if it were the facade itself.
GH_TYPE(AppFacade, "AppFacade") {
    t.Static();
    t.StaticFunction<void(engine::Node*)>(
        "Startup", [](engine::Node* main) { AppFacade::Instance()->Startup(main); });
    t.StaticComputed<engine::Node*>("MainObject",
                                    [] { return AppFacade::Instance()->MainObject(); });
    t.StaticComputed<engine::StaticInstance>(
        "Instance", [] { return engine::StaticInstance{&AppFacade::StaticType()}; });
}

}  // namespace host
