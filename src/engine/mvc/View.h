#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/mvc/INotification.h"
#include "engine/mvc/Mediator.h"
#include "engine/mvc/Observer.h"

namespace engine::mvc {

class Facade;

// The facade's observer lists by notification name, and its registry of mediators by name.
class View {
public:
    explicit View(Facade& facade) : facade_(facade) {}
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    void RegisterObserver(const std::string& name, Observer observer);
    // Withdraws every interest in the name registered with this context.
    void RemoveObserver(const std::string& name, const void* context);
    // Observers run in the order they registered, synchronously. An observer registered while
    // this runs first hears the next notification; one removed while this runs is skipped. An
    // exception from an observer stops the pass and reaches the caller.
    void NotifyObservers(const INotification& notification);

    // A name already taken keeps its first mediator and the new one is ignored (it is not
    // asked for its interests and gets no OnRegister).
    void RegisterMediator(std::shared_ptr<Mediator> mediator);
    std::shared_ptr<Mediator> RetrieveMediator(const std::string& name) const;
    // Returns the removed mediator, or null when none had the name. It hears nothing more,
    // even from a notification that is being delivered, and then gets OnRemove.
    std::shared_ptr<Mediator> RemoveMediator(const std::string& name);
    bool HasMediator(const std::string& name) const { return mediators_.contains(name); }

private:
    // Shared with the snapshot a running pass walks, so that a removal during the pass is
    // seen by it.
    struct Registration {
        explicit Registration(Observer o) : observer(std::move(o)) {}
        Observer observer;
        bool removed = false;
    };
    struct MediatorEntry {
        std::shared_ptr<Mediator> mediator;
        std::vector<std::string> interests;
    };

    Facade& facade_;
    std::unordered_map<std::string, std::vector<std::shared_ptr<Registration>>> observers_;
    std::unordered_map<std::string, MediatorEntry> mediators_;
};

}  // namespace engine::mvc
