#include "host/ui/UIChild.h"

#include "engine/core/Node.h"

namespace host {

GH_TYPE(UIChild, "UIChild") {
    t.Base<engine::Object>().Creatable();
    t.Field("pDescription", &UIChild::pDescription);
    t.Property("pComponent", &UIChild::GetComponent, &UIChild::SetComponent);
}

}  // namespace host
