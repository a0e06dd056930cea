#pragma once

#include "engine/mvc/SimpleCommand.h"

namespace host {

// Creates the UI layer manager, so that the UI root and its layers exist, then sends "Preload".
class SplashCommand : public engine::mvc::SimpleCommand {
public:
    void Execute(const engine::mvc::INotification& notification) override;
};

}  // namespace host
