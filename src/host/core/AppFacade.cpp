#include "host/core/AppFacade.h"

#include "engine/core/Log.h"
#include "host/core/GameConst.h"
#include "host/core/Notice.h"

namespace host {

AppFacade* AppFacade::Instance() {
    return InstanceAs<AppFacade>();
}

void AppFacade::Startup(engine::Node* main) {
    if (GameConst::LogState) engine::Log::Info("Facade Startup.");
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
