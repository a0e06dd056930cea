#include "host/ui/EventListener.h"

#include "host/ui/ListenerGet.h"

namespace host {

GH_TYPE(EventListener, "EventListener") {
    t.Base<engine::Behaviour>().Component().HiddenFromScripts();
}

EventListener* EventListener::Get(engine::Node* node) {
    return ListenerOn<EventListener>(node);
}

EventListener* EventListener::Get(engine::Component* component) {
    return ListenerOn<EventListener>(component);
}

}  // namespace host
