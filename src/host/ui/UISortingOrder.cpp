#include "host/ui/UISortingOrder.h"

#include "engine/ui/Canvas.h"
#include "host/ui/UIRenderers.h"

namespace host {

GH_TYPE(UISortingOrder, "UISortingOrder") {
    t.Base<engine::Behaviour>().Component().HiddenFromScripts();
    t.Field("orderInParent", &UISortingOrder::orderInParent);
    t.Method("Reset", &UISortingOrder::Reset);
}

void UISortingOrder::Reset() {
    engine::Node* node = GetNode();
    engine::Canvas* parent = engine::Canvas::Of(node->GetParent());
    if (!parent) return;
    int order = parent->sortingOrder + orderInParent;
    if (auto* canvas = node->GetComponent<engine::Canvas>()) {
        canvas->overrideSorting = true;
        canvas->sortingOrder = order;
        return;
    }
    for (engine::Renderer* r : UIRenderers::ActiveBelow(node)) r->sortingOrder = order;
}

}  // namespace host
