#pragma once

#include <string>
#include <unordered_map>

#include "engine/mvc/ICommand.h"
#include "engine/mvc/INotification.h"

namespace engine::mvc {

class Facade;
class View;

// The facade's map from notification name to command factory. It observes each name it has a
// command for, once, however often the command is registered again.
class Controller {
public:
    Controller(Facade& facade, View& view) : facade_(facade), view_(view) {}
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    // A second registration under a name replaces the factory.
    void RegisterCommand(const std::string& name, CommandFactory factory);
    // Makes a fresh command for the notification's name and runs it; names without a command
    // are ignored. An exception from the command reaches the caller.
    void ExecuteCommand(const INotification& notification);
    void RemoveCommand(const std::string& name);
    bool HasCommand(const std::string& name) const { return commands_.contains(name); }

private:
    Facade& facade_;
    View& view_;
    std::unordered_map<std::string, CommandFactory> commands_;
};

}  // namespace engine::mvc
