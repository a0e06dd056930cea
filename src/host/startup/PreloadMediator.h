#pragma once

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/mvc/Mediator.h"

namespace host {

class PreloadView;

// Hands every progress notification's model to the loading screen.
class PreloadMediator : public engine::mvc::Mediator {
public:
    static constexpr const char* NAME = "PreloadMediator";
    explicit PreloadMediator(PreloadView* view);

    PreloadView* View() const;
    std::vector<std::string> ListNotificationInterests() const override;
    void HandleNotification(const engine::mvc::INotification& notification) override;
};

}  // namespace host
