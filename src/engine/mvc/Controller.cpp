/*
 * Maps notification names to command factories and runs a new command for each matching
 * notification. The view delivers them through one observer per name, which lives as long as the
 * name is registered.
 */
#include "engine/mvc/Controller.h"

#include <memory>
#include <stdexcept>
#include <utility>

#include "engine/mvc/Observer.h"
#include "engine/mvc/View.h"

namespace engine::mvc {

void Controller::RegisterCommand(const std::string& name, CommandFactory factory) {
    if (!factory)
        throw std::invalid_argument("RegisterCommand: empty factory for \"" + name + "\"");
    auto [it, inserted] = commands_.insert_or_assign(name, std::move(factory));
    // A replaced factory keeps the existing observer; a second one would run the command twice per
    // notification.
    if (!inserted) return;
    view_.RegisterObserver(
        name, Observer([this](const INotification& notification) { ExecuteCommand(notification); },
                       this));
}

void Controller::ExecuteCommand(const INotification& notification) {
    auto it = commands_.find(notification.GetName());
    if (it == commands_.end()) return;
    std::unique_ptr<ICommand> command = it->second();
    if (!command) {
        throw std::logic_error("the command factory for \"" + notification.GetName() +
                               "\" made no command");
    }
    command->InitializeNotifier(facade_);
    command->Execute(notification);
}

void Controller::RemoveCommand(const std::string& name) {
    if (commands_.erase(name) == 0) return;
    // The same pointer given at registration picks out this controller's observer.
    view_.RemoveObserver(name, this);
}

}  // namespace engine::mvc
