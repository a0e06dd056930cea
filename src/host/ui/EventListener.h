#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/ui/EventHandlers.h"

namespace host {

// A click reported to host code.
class EventListener : public engine::Behaviour, public engine::IPointerClickHandler {
    GH_TYPE_BODY(EventListener)

public:
    static EventListener* Get(engine::Node* node);
    static EventListener* Get(engine::Component* component);

    std::function<void(engine::Node*)> onClick;

    void OnPointerClick(engine::PointerEventData*) override {
        if (onClick) onClick(GetNode());
    }
};

}  // namespace host
