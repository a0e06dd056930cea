#include "engine/ui/Graphic.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

GH_TYPE(Graphic, "Graphic") {
    t.Namespace("engine");
    t.Base<Behaviour>();
    t.Field("color", &Graphic::color);
    t.Field("raycastTarget", &Graphic::raycastTarget);
    t.Property("canvas", &Graphic::GetCanvas);
    t.Property("rectTransform", &Graphic::GetRectTransform);
}

RectTransform* Graphic::GetRectTransform() const {
    return GetNode() ? GetNode()->GetComponent<RectTransform>() : nullptr;
}

Canvas* Graphic::GetCanvas() const {
    return Canvas::Of(GetNode());
}

void Graphic::BuildMesh(VertexHelper& vh) {
    vh.Clear();
    if (GetRectTransform()) OnPopulateMesh(vh);
}

void Graphic::OnPopulateMesh(VertexHelper& vh) {
    vh.AddQuad(GetRectTransform()->GetRect(), {0, 0, 1, 1}, color);
}

bool Graphic::ContainsWorldPoint(Vector2 p) const {
    RectTransform* rect = GetRectTransform();
    if (!rect) return false;
    // In the rectangle's own space, where a rotated rectangle is axis-aligned again.
    Vector3 local = RectTransform::InverseTransformPoint(GetNode(), {p.x, p.y, 0});
    Rect r = rect->GetRect();
    auto between = [](float v, float a, float b) {
        return v >= std::min(a, b) && v <= std::max(a, b);
    };
    return between(local.x, r.x, r.x + r.width) && between(local.y, r.y, r.y + r.height);
}

}  // namespace engine
