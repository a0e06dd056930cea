#pragma once

#include "engine/mvc/SimpleCommand.h"

namespace host {

// Runs when the startup flow is done: initialises the managers that need ready resources and
// removes the loading screen.
class StartupCommand : public engine::mvc::SimpleCommand {
public:
    void Execute(const engine::mvc::INotification& notification) override;
};

}  // namespace host
