#pragma once

#include <functional>
#include <utility>

#include "engine/mvc/INotification.h"

namespace engine::mvc {

// One interest in a notification name, as the view keeps it. The context identifies the owner
// (a mediator, the controller) so that it can withdraw its interest without keeping a handle to
// the callback.
class Observer {
public:
    using Callback = std::function<void(const INotification&)>;

    Observer(Callback callback, const void* context)
        : callback_(std::move(callback)), context_(context) {}

    void NotifyObserver(const INotification& notification) const { callback_(notification); }
    bool CompareNotifyContext(const void* context) const { return context_ == context; }

private:
    Callback callback_;
    const void* context_;
};

}  // namespace engine::mvc
