#include "host/core/Main.h"

#include "engine/core/Engine.h"
#include "engine/io/Device.h"
#include "host/core/AppFacade.h"
#include "host/core/BuildSettings.h"
#include "host/core/GameConst.h"
#include "host/platform/TDGameSdk.h"

namespace host {

GH_TYPE(Main, "Main") {
    t.Base<engine::Behaviour>().Component();
}

void Main::Start() {
    AppFacade* facade = AppFacade::Instance();
    if (facade->MainObject()) {
        // A reload of the first scene: the root from the first load still carries everything.
        engine::Object::Destroy(GetNode());
        return;
    }
    engine::Engine& engine = GetEngine();
    GameConst::Identifier = engine::Device::Identifier();
    engine.sleepTimeout = engine::Engine::kSleepNever;
    engine.targetFrameRate = GameConst::GameFrameRate;
    const BuildSettings* settings = BuildSettings::Current();
    TDGameSdk::Init(settings ? settings->AnalyticsKey : std::string(), "dro_and");
    facade->Startup(GetNode());
    engine.multiTouchEnabled = false;
}

}  // namespace host
