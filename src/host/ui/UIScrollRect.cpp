#include "host/ui/UIScrollRect.h"

namespace host {

GH_TYPE(UIScrollRect, "UIScrollRect") {
    t.Base<engine::ScrollRect>().Component();
    t.Method("SetPosition", &UIScrollRect::SetPosition);
}

void UIScrollRect::SetPosition(float value, int axis) {
    // The bounds are measured afresh from the content on every use, so nothing is stale.
    SetNormalizedPosition(value, axis);
}

void UIScrollRect::SetNormalizedPosition(float value, int axis) {
    StopMovement();
    if (axis == 0)
        SetHorizontalNormalizedPosition(value);
    else if (axis == 1)
        SetVerticalNormalizedPosition(value);
}

}  // namespace host
