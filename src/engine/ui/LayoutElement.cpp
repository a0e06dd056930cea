/*
 * Describes LayoutElement to the type registry as a component, exposing its public fields under
 * their C++ names; LayoutUtility reads the sizes and priority when it measures a node, and
 * LayoutGroup reads ignoreLayout when it gathers children.
 */
#include "engine/ui/LayoutElement.h"

#include "engine/core/Node.h"

namespace engine {

GH_TYPE(LayoutElement, "LayoutElement") {
    t.Namespace("engine");
    t.Base<Behaviour>().Component();
    t.Field("ignoreLayout", &LayoutElement::ignoreLayout);
    t.Field("minWidth", &LayoutElement::minWidth);
    t.Field("minHeight", &LayoutElement::minHeight);
    t.Field("preferredWidth", &LayoutElement::preferredWidth);
    t.Field("preferredHeight", &LayoutElement::preferredHeight);
    t.Field("flexibleWidth", &LayoutElement::flexibleWidth);
    t.Field("flexibleHeight", &LayoutElement::flexibleHeight);
    t.Field("layoutPriority", &LayoutElement::layoutPriority);
}

}  // namespace engine
