#include "host/ui/UIComponent.h"

#include "engine/core/Node.h"

namespace host {

GH_TYPE(UIComponent, "UIComponent") {
    t.Base<engine::Behaviour>().Component();
    t.Field("pDescription", &UIComponent::pDescription);
}

}  // namespace host
