#pragma once

#include <any>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "engine/mvc/Controller.h"
#include "engine/mvc/ICommand.h"
#include "engine/mvc/INotification.h"
#include "engine/mvc/Mediator.h"
#include "engine/mvc/Model.h"
#include "engine/mvc/Proxy.h"
#include "engine/mvc/View.h"

namespace engine::mvc {

// The one door to the model, view and controller: proxies, mediators and commands are
// registered here and notifications are sent here.
//
// A facade is made by Create (an independent one, for tests and tools) or becomes the process
// instance through Instance / InstanceAs. Either way the InitializeModel, InitializeController
// and InitializeView hooks run, in that order, after construction has finished, so a derived
// facade's overrides are the ones that run.
//
// Threads: only making the process instance is locked. Everything else belongs to the main
// thread, including every handler and command it runs.
class Facade {
public:
    virtual ~Facade() = default;
    Facade(const Facade&) = delete;
    Facade& operator=(const Facade&) = delete;

    // The process instance; a plain Facade is made when none exists yet. After a derived
    // facade became the instance through InstanceAs, this returns that same object.
    static Facade* Instance();
    // Destroys the process instance so the next call makes a new one. For tests and tools
    // only: every pointer to the old instance dangles afterwards.
    static void ResetInstance();

    // An independent facade, initialised. T's default constructor must be reachable from
    // Facade (public, or Facade a friend).
    template <class T = Facade>
    static std::unique_ptr<T> Create() {
        static_assert(std::is_base_of_v<Facade, T>);
        std::unique_ptr<T> facade(new T());
        facade->InitializeFacade();
        return facade;
    }

    // A fresh command from the factory runs for every notification of the name, synchronously
    // inside the send; an exception it throws reaches the sender. Registering a name again
    // replaces its factory.
    void RegisterCommand(const std::string& name, CommandFactory factory);
    template <class T>
    void RegisterCommand(const std::string& name) {
        RegisterCommand(name, [] { return std::make_unique<T>(); });
    }
    void RemoveCommand(const std::string& name);
    bool HasCommand(const std::string& name) const;

    // See Model for what a second proxy under the same name does.
    void RegisterProxy(std::shared_ptr<Proxy> proxy);
    std::shared_ptr<Proxy> RetrieveProxy(const std::string& name) const;
    // Null when no proxy has the name or it is not a T.
    template <class T>
    std::shared_ptr<T> RetrieveProxyAs(const std::string& name) const {
        return std::dynamic_pointer_cast<T>(RetrieveProxy(name));
    }
    std::shared_ptr<Proxy> RemoveProxy(const std::string& name);
    bool HasProxy(const std::string& name) const;

    // A name already taken keeps its first mediator. The interests are asked for once, here.
    void RegisterMediator(std::shared_ptr<Mediator> mediator);
    std::shared_ptr<Mediator> RetrieveMediator(const std::string& name) const;
    // Null when no mediator has the name or it is not a T.
    template <class T>
    std::shared_ptr<T> RetrieveMediatorAs(const std::string& name) const {
        return std::dynamic_pointer_cast<T>(RetrieveMediator(name));
    }
    std::shared_ptr<Mediator> RemoveMediator(const std::string& name);
    bool HasMediator(const std::string& name) const;

    void NotifyObservers(const INotification& notification);
    void SendNotification(const std::string& name, std::any body = {},
                          const std::string& type = {});

protected:
    Facade();

    // The cores exist before any of these runs, so an override may use every operation of the
    // facade. The base versions have nothing to set up; an override calls them all the same,
    // so that set-up added here later reaches every facade.
    virtual void InitializeModel() {}
    virtual void InitializeController() {}
    virtual void InitializeView() {}

    // The process instance as a T, made under the lock (checked before and again inside it)
    // when none exists. Throws std::logic_error when the instance exists as another type, or
    // when asked for on the thread that is still making it (an Initialize hook would otherwise
    // deadlock or make a second one).
    template <class T>
    static T* InstanceAs() {
        static_assert(std::is_base_of_v<Facade, T>);
        T* typed = dynamic_cast<T*>(
            InstanceOrCreate(+[]() -> std::unique_ptr<Facade> { return Create<T>(); }));
        if (!typed) throw std::logic_error("the facade instance was already made as another type");
        return typed;
    }

private:
    using Maker = std::unique_ptr<Facade> (*)();
    static Facade* InstanceOrCreate(Maker make);

    void InitializeFacade();

    Model model_;
    View view_;
    Controller controller_;
};

}  // namespace engine::mvc
