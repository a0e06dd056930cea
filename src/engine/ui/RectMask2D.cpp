#include "engine/ui/RectMask2D.h"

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
    auto c = rect->GetWorldCorners();
    return {c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
}

}  // namespace engine
