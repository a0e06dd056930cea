/*
 * Sends through the facade that took the notifier in, or through the process instance, which the
 * first such use creates.
 */
#include "engine/mvc/Notifier.h"

#include <utility>

#include "engine/mvc/Facade.h"

namespace engine::mvc {

void Notifier::SendNotification(const std::string& name, std::any body, const std::string& type) {
    GetFacade().SendNotification(name, std::move(body), type);
}

Facade& Notifier::GetFacade() const {
    return facade_ ? *facade_ : *Facade::Instance();
}

}  // namespace engine::mvc
