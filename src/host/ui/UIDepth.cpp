#include "host/ui/UIDepth.h"

#include "engine/core/Node.h"
#include "engine/core/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "host/ui/UIRenderers.h"

namespace host {

GH_TYPE(UIDepth, "UIDepth") {
    t.Base<engine::Behaviour>().Component();
    t.Property("Order", &UIDepth::GetOrder, &UIDepth::SetOrder);
    t.Method("SetOrder", &UIDepth::SetOrder);
    t.Field("isUI", &UIDepth::isUI);
    t.Field("m_order", &UIDepth::m_order);
}

void UIDepth::SetOrder(int value) {
    m_order = value;
    Apply();
}

void UIDepth::Apply() {
    engine::Node* node = GetNode();
    if (!node) return;
    if (!isUI) {
        for (engine::Renderer* r : UIRenderers::ActiveBelow(node)) r->sortingOrder = m_order;
        return;
    }
    auto* canvas = node->GetComponent<engine::Canvas>();
    if (!canvas) canvas = node->AddComponent<engine::Canvas>();
    canvas->overrideSorting = true;
    canvas->sortingOrder = m_order;
    if (!node->GetComponent<engine::GraphicRaycaster>())
        node->AddComponent<engine::GraphicRaycaster>();
}

}  // namespace host
