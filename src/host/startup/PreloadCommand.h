#pragma once

#include "engine/mvc/SimpleCommand.h"

namespace host {

// Shows the loading screen and creates every manager, in their fixed order.
class PreloadCommand : public engine::mvc::SimpleCommand {
public:
    void Execute(const engine::mvc::INotification& notification) override;
};

}  // namespace host
