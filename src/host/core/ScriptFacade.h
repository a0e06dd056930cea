#pragma once

#include <string>
#include <vector>

#include "engine/core/ScriptFunction.h"
#include "engine/core/Value.h"
#include "engine/mvc/ICommand.h"
#include "engine/mvc/Mediator.h"
#include "engine/mvc/Proxy.h"

namespace host {

// The facade's parts written in scripts. Each calls its script function as
// handler(name, body, type), with the body as scripts see values; a script error is logged
// and costs only that one delivery.
namespace script_facade {

// A notification body as a script value: values scripts sent come back as they were, texts,
// numbers and the object bodies registered below as their script values, anything else as an
// opaque host value.
engine::Value BodyToValue(const std::any& body);

// Host code that sends a shared object as a body (the loading-screen model) registers its
// type once, so that script mediators receive the object itself.
void AddObjectBody(bool (*read)(const std::any& body, engine::Value& out));
template <class T>
bool AddObjectBodyOf() {
    AddObjectBody(+[](const std::any& body, engine::Value& out) {
        const auto* object = std::any_cast<std::shared_ptr<T>>(&body);
        if (object) out = engine::Value(static_cast<engine::Object*>(object->get()));
        return object != nullptr;
    });
    return true;
}

class ScriptMediator : public engine::mvc::Mediator {
public:
    ScriptMediator(std::string name, std::vector<std::string> interests,
                   engine::ScriptFunctionRef handler, engine::Value viewComponent);
    std::vector<std::string> ListNotificationInterests() const override { return interests_; }
    void HandleNotification(const engine::mvc::INotification& notification) override;

private:
    std::vector<std::string> interests_;
    engine::ScriptFunctionRef handler_;
};

class ScriptCommand : public engine::mvc::ICommand {
public:
    explicit ScriptCommand(engine::ScriptFunctionRef handler) : handler_(std::move(handler)) {}
    void Execute(const engine::mvc::INotification& notification) override;

private:
    engine::ScriptFunctionRef handler_;
};

// Keeps a script value as its data.
class ScriptProxy : public engine::mvc::Proxy {
public:
    ScriptProxy(std::string name, engine::Value data) : Proxy(std::move(name), std::move(data)) {}
};

}  // namespace script_facade
}  // namespace host
