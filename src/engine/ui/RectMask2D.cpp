#include "engine/ui/RectMask2D.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/ui/RectTransform.h"

namespace engine {

GH_TYPE(RectMask2D, "RectMask2D") {
    t.Namespace("engine");
    t.Base<Behaviour>().Component();
}

Rect RectMask2D::WorldRect() const {
    auto* rect = GetNode()->GetComponent<RectTransform>();
    if (!rect) return {};
    // A turned mask clips to the bounds of its corners: clipping stays a screen rectangle.
    auto c = rect->GetWorldCorners();
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vector3& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace engine
