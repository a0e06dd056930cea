#include "host/core/AppFacade.h"

#include "engine/core/Log.h"
#include "engine/mvc/Notification.h"
#include "host/core/GameConst.h"
#include "host/core/Notice.h"
#include "host/core/ScriptFacade.h"

namespace host {

AppFacade* AppFacade::Instance() {
    return InstanceAs<AppFacade>();
}

void AppFacade::Startup(engine::Node* main) {
    if (GameConst::LogState) engine::Log::Info("Facade Startup.");
    mMainObject = main;
    SendNotification(Notice::SPLASH);
}

IManager* AppFacade::GetManagerByName(const std::string& name) const {
    auto it = mManagers.find(name);
    if (it == mManagers.end()) return nullptr;
    return dynamic_cast<IManager*>(it->second.Get());
}

// Not an engine object, so scripts reach the one facade through static members; "Instance"
// gives them the stand-in that old scripts call as if it were the facade itself.
namespace {

using engine::Value;
using script_facade::BodyToValue;

AppFacade& F() {
    return *AppFacade::Instance();
}

void RegisterScriptCommand(const std::string& name, engine::ScriptFunctionRef handler) {
    if (!handler) throw std::invalid_argument("a command needs a function");
    F().RegisterCommand(name, [handler] {
        return std::make_unique<script_facade::ScriptCommand>(handler);
    });
}

void RegisterScriptMediatorWith(const std::string& name, std::vector<std::string> interests,
                                engine::ScriptFunctionRef handler, Value viewComponent) {
    if (!handler) throw std::invalid_argument("a mediator needs a function");
    F().RegisterMediator(std::make_shared<script_facade::ScriptMediator>(
        name, std::move(interests), std::move(handler), std::move(viewComponent)));
}

void RegisterScriptMediator(const std::string& name, std::vector<std::string> interests,
                            engine::ScriptFunctionRef handler) {
    RegisterScriptMediatorWith(name, std::move(interests), std::move(handler), Value());
}

void Send(const std::string& name, Value body, const std::string& type) {
    F().SendNotification(name, body.IsNil() ? std::any() : std::any(std::move(body)), type);
}

void Notify(const std::string& name, Value body, const std::string& type) {
    engine::mvc::Notification n(name, body.IsNil() ? std::any() : std::any(std::move(body)), type);
    F().NotifyObservers(n);
}

}  // namespace

GH_TYPE(AppFacade, "AppFacade") {
    t.Static();
    // The notification framework's operations, for scripts' own commands, mediators and
    // proxies. Script handlers are called as handler(name, body, type).
    t.StaticFunction<void(const std::string&)>("SendNotification", [](const std::string& name) {
        Send(name, Value(), "");
    });
    t.StaticFunction<void(const std::string&, Value)>(
        "SendNotification", [](const std::string& name, Value body) { Send(name, body, ""); });
    t.StaticFunction<void(const std::string&, Value, const std::string&)>("SendNotification",
                                                                          &Send);
    t.StaticFunction<void(const std::string&)>("NotifyObservers", [](const std::string& name) {
        Notify(name, Value(), "");
    });
    t.StaticFunction<void(const std::string&, Value)>(
        "NotifyObservers", [](const std::string& name, Value body) { Notify(name, body, ""); });
    t.StaticFunction<void(const std::string&, Value, const std::string&)>("NotifyObservers",
                                                                          &Notify);
    t.StaticFunction<void(const std::string&, engine::ScriptFunctionRef)>("RegisterCommand",
                                                                          &RegisterScriptCommand);
    t.StaticFunction<void(const std::string&)>(
        "RemoveCommand", [](const std::string& name) { F().RemoveCommand(name); });
    t.StaticFunction<bool(const std::string&)>(
        "HasCommand", [](const std::string& name) { return F().HasCommand(name); });
    t.StaticFunction<void(const std::string&, std::vector<std::string>,
                          engine::ScriptFunctionRef)>("RegisterMediator", &RegisterScriptMediator);
    t.StaticFunction<void(const std::string&, std::vector<std::string>, engine::ScriptFunctionRef,
                          Value)>("RegisterMediator", &RegisterScriptMediatorWith);
    // A script mediator's view component; nothing for the host's own mediators.
    t.StaticFunction<Value(const std::string&)>("RetrieveMediator", [](const std::string& name) {
        auto m = F().RetrieveMediatorAs<script_facade::ScriptMediator>(name);
        return m ? BodyToValue(m->GetViewComponent()) : Value();
    });
    t.StaticFunction<bool(const std::string&)>("RemoveMediator", [](const std::string& name) {
        return F().RemoveMediator(name) != nullptr;
    });
    t.StaticFunction<bool(const std::string&)>(
        "HasMediator", [](const std::string& name) { return F().HasMediator(name); });
    t.StaticFunction<void(const std::string&, Value)>(
        "RegisterProxy", [](const std::string& name, Value data) {
            F().RegisterProxy(std::make_shared<script_facade::ScriptProxy>(name, std::move(data)));
        });
    t.StaticFunction<Value(const std::string&)>("RetrieveProxy", [](const std::string& name) {
        auto p = F().RetrieveProxy(name);
        return p ? BodyToValue(p->GetData()) : Value();
    });
    t.StaticFunction<Value(const std::string&)>("RemoveProxy", [](const std::string& name) {
        auto p = F().RemoveProxy(name);
        return p ? BodyToValue(p->GetData()) : Value();
    });
    t.StaticFunction<bool(const std::string&)>(
        "HasProxy", [](const std::string& name) { return F().HasProxy(name); });
    t.StaticFunction<void(engine::Node*)>(
        "Startup", [](engine::Node* main) { AppFacade::Instance()->Startup(main); });
    t.StaticComputed<engine::Node*>("MainObject",
                                    [] { return AppFacade::Instance()->MainObject(); });
    t.StaticComputed<engine::StaticInstance>(
        "Instance", [] { return engine::StaticInstance{&AppFacade::StaticType()}; });
}

}  // namespace host
