#include "host/startup/Main.h"

#include "engine/core/Engine.h"
#include "engine/io/Device.h"
#include "host/core/AppFacade.h"
#include "host/core/BuildSettings.h"
#include "host/core/GameConst.h"
#include "host/core/Notice.h"
#include "host/platform/TDGameSdk.h"
#include "host/startup/PreloadCommand.h"
#include "host/startup/SplashCommand.h"
#include "host/startup/StartupCommand.h"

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
    // The facade is the ground floor and knows no start-up stage; the boot wires them in.
    facade->RegisterCommand<SplashCommand>(Notice::SPLASH);
    facade->RegisterCommand<PreloadCommand>(Notice::PRELOAD);
    facade->RegisterCommand<StartupCommand>(Notice::STARTUP);
    facade->Startup(GetNode());
    engine.multiTouchEnabled = false;
}

}  // namespace host
