#pragma once

#include <any>
#include <string>
#include <vector>

#include "engine/mvc/INotification.h"
#include "engine/mvc/Notifier.h"

namespace engine::mvc {

// Stands between the notifications and one view component. The view asks for the interests
// once, when the mediator is registered: a mediator that wants other names later registers
// again under a new name, or registers observers itself.
class Mediator : public Notifier {
public:
    explicit Mediator(std::string name, std::any viewComponent = {});

    const std::string& GetMediatorName() const { return name_; }

    const std::any& GetViewComponent() const { return viewComponent_; }
    void SetViewComponent(std::any viewComponent);
    // Throws std::bad_any_cast when the component is not a T.
    template <class T>
    T GetViewComponentAs() const {
        return std::any_cast<T>(viewComponent_);
    }

    virtual std::vector<std::string> ListNotificationInterests() const { return {}; }
    virtual void HandleNotification(const INotification&) {}
    virtual void OnRegister() {}
    virtual void OnRemove() {}

private:
    std::string name_;
    std::any viewComponent_;
};

}  // namespace engine::mvc
