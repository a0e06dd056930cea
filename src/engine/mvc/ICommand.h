#pragma once

#include <functional>
#include <memory>

#include "engine/mvc/INotification.h"
#include "engine/mvc/Notifier.h"

namespace engine::mvc {

// A unit of work run for a notification. The controller makes a fresh one for every
// notification, so a command keeps no state from one run to the next.
class ICommand : public Notifier {
public:
    virtual void Execute(const INotification& notification) = 0;
};

using CommandFactory = std::function<std::unique_ptr<ICommand>()>;

}  // namespace engine::mvc
