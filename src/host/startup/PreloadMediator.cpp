#include "host/startup/PreloadMediator.h"

#include <memory>

#include "host/core/Notice.h"
#include "host/startup/PreloadViewData.h"
#include "host/ui/PreloadView.h"

namespace host {

PreloadMediator::PreloadMediator(PreloadView* view)
    : Mediator(NAME, engine::Ref<PreloadView>(view)) {}

PreloadView* PreloadMediator::View() const {
    return GetViewComponentAs<engine::Ref<PreloadView>>().Get();
}

std::vector<std::string> PreloadMediator::ListNotificationInterests() const {
    return {Notice::UPDATE_PROGRESS, Notice::UPDATE_FINISH};
}

void PreloadMediator::HandleNotification(const engine::mvc::INotification& notification) {
    const std::string& name = notification.GetName();
    if (name != Notice::UPDATE_PROGRESS && name != Notice::UPDATE_FINISH) return;
    PreloadView* view = View();
    if (!view) return;
    if (auto* data = notification.GetBodyAs<std::shared_ptr<PreloadViewData>>())
        view->SetData(engine::Value(data->get()));
    else if (auto* value = notification.GetBodyAs<engine::Value>())
        view->SetData(*value);
}

}  // namespace host
