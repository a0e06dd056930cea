#pragma once

#include <memory>
#include <vector>

#include "engine/mvc/ICommand.h"

namespace engine::mvc {

// A command made of sub-commands, run in the order they were added, each a fresh object that
// receives the same notification. A derived class adds its sub-commands in its constructor:
// that is where the C++ object is complete enough to know them, unlike a virtual set-up hook
// called from this base's constructor. A sub-command that throws stops the chain and the
// exception reaches the sender.
class MacroCommand : public ICommand {
public:
    void Execute(const INotification& notification) final;

protected:
    void AddSubCommand(CommandFactory factory);
    template <class T>
    void AddSubCommand() {
        AddSubCommand([] { return std::make_unique<T>(); });
    }

private:
    std::vector<CommandFactory> subCommands_;
};

}  // namespace engine::mvc
