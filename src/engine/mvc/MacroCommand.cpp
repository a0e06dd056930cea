/*
 * Runs the stored factories in turn, building, attaching and executing one sub-command before the
 * next is made.
 */
#include "engine/mvc/MacroCommand.h"

#include <stdexcept>
#include <utility>

namespace engine::mvc {

void MacroCommand::Execute(const INotification& notification) {
    for (const CommandFactory& make : subCommands_) {
        std::unique_ptr<ICommand> command = make();
        if (!command) throw std::logic_error("MacroCommand: a sub-command factory made no command");
        // Must come before Execute, so that what the sub-command sends reaches the same facade as
        // its parent.
        command->InitializeNotifier(GetFacade());
        command->Execute(notification);
    }
}

void MacroCommand::AddSubCommand(CommandFactory factory) {
    if (!factory) throw std::invalid_argument("MacroCommand: empty sub-command factory");
    subCommands_.push_back(std::move(factory));
}

}  // namespace engine::mvc
