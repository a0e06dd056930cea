/*
 * Resizes a node's rectangle to its minimum or preferred layout size, separately on each axis.
 * Each late update asks LayoutUtility to rebuild the node, unless an enabled group on it or a
 * driving parent makes that needless. SetLayoutAlongAxis measures one axis and writes the size.
 */
#include "engine/ui/ContentSizeFitter.h"

#include "engine/core/Node.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RectTransform.h"

namespace engine {

GH_TYPE(ContentSizeFitter, "ContentSizeFitter") {
    t.Namespace("engine");
    t.Base<Behaviour>().Component();
    t.Field("horizontalFit", &ContentSizeFitter::horizontalFit);
    t.Field("verticalFit", &ContentSizeFitter::verticalFit);
    t.Method("SetLayoutSize", &ContentSizeFitter::SetLayoutSize);
    t.Method("SetLayoutHorizontal", +[](ContentSizeFitter* f) { f->SetLayoutAlongAxis(0); });
    t.Method("SetLayoutVertical", +[](ContentSizeFitter* f) { f->SetLayoutAlongAxis(1); });
}

void ContentSizeFitter::LateUpdate() {
    // A group on the same node runs the pass, fitting this node first.
    auto* group = GetNode()->GetComponent<LayoutGroup>();
    if ((group && group->GetEnabled()) || LayoutUtility::IsDrivenByParent(GetNode())) return;
    SetLayoutSize();
}

void ContentSizeFitter::SetLayoutSize() { LayoutUtility::Rebuild(GetNode()); }

void ContentSizeFitter::SetLayoutAlongAxis(int axis) {
    auto* rect = GetNode()->GetComponent<RectTransform>();
    int fit = axis == 0 ? horizontalFit : verticalFit;
    // Returning here leaves an unconstrained axis at the size it already has.
    if (!rect || fit == Unconstrained) return;
    // The fit is a plain int, so a value other than 0 or 1 is read as the preferred size.
    float size = fit == MinSize ? LayoutUtility::GetMinSize(*rect, axis)
                                : LayoutUtility::GetPreferredSize(*rect, axis);
    rect->SetSizeWithCurrentAnchors(axis == 0, size);
}

}  // namespace engine
