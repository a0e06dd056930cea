#include "host/core/ScriptFacade.h"

#include <memory>

#include "engine/core/Log.h"
#include <vector>

namespace host::script_facade {
namespace {

void Deliver(const engine::ScriptFunctionRef& handler, const engine::mvc::INotification& n,
             const char* who) {
    if (!handler || !handler->IsValid()) return;
    engine::Value args[] = {engine::Value(n.GetName()), BodyToValue(n.GetBody()),
                            engine::Value(n.GetType())};
    try {
        handler->Call(args);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string(who) + " for \"" + n.GetName() + "\" failed: " + e.what());
    }
}

using BodyReader = bool (*)(const std::any& body, engine::Value& out);
std::vector<BodyReader>& Readers() {
    static std::vector<BodyReader> readers;
    return readers;
}

}  // namespace

void AddObjectBody(BodyReader read) {
    Readers().push_back(read);
}

engine::Value BodyToValue(const std::any& body) {
    if (!body.has_value()) return {};
    if (const auto* v = std::any_cast<engine::Value>(&body)) return *v;
    if (const auto* s = std::any_cast<std::string>(&body)) return engine::Value(*s);
    if (const auto* s = std::any_cast<const char*>(&body)) return engine::Value(*s);
    if (const auto* i = std::any_cast<int>(&body)) return engine::Value(*i);
    if (const auto* f = std::any_cast<float>(&body)) return engine::Value(*f);
    if (const auto* d = std::any_cast<double>(&body)) return engine::Value(*d);
    if (const auto* b = std::any_cast<bool>(&body)) return engine::Value(*b);
    if (const auto* o = std::any_cast<std::shared_ptr<engine::Object>>(&body))
        return engine::Value(o->get());
    engine::Value out;
    for (BodyReader read : Readers())
        if (read(body, out)) return out;
    return engine::Value::Opaque(body);
}

ScriptMediator::ScriptMediator(std::string name, std::vector<std::string> interests,
                               engine::ScriptFunctionRef handler, engine::Value viewComponent)
    : Mediator(std::move(name), std::move(viewComponent)),
      interests_(std::move(interests)),
      handler_(std::move(handler)) {}

void ScriptMediator::HandleNotification(const engine::mvc::INotification& notification) {
    Deliver(handler_, notification, ("mediator " + GetMediatorName()).c_str());
}

void ScriptCommand::Execute(const engine::mvc::INotification& notification) {
    Deliver(handler_, notification, "script command");
}

}  // namespace host::script_facade
