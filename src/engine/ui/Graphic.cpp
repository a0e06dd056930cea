#include "engine/ui/Graphic.h"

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
    auto c = rect->GetWorldCorners();
    return p.x >= c[0].x && p.x <= c[2].x && p.y >= c[0].y && p.y <= c[2].y;
}

}  // namespace engine
