#include "engine/ui/Graphic.h"

#include <stdexcept>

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
    t.Property("material", &Graphic::GetMaterial, &Graphic::SetMaterialValue);
    t.Property("mainTexture", &Graphic::GetMainTexture);
    t.Method("SetVerticesDirty", &Graphic::SetVerticesDirty);
}

GH_TYPE(MaskableGraphic, "MaskableGraphic") {
    t.Namespace("engine");
    t.Base<Graphic>();
    t.Field("maskable", &MaskableGraphic::maskable);
}

GH_TYPE(BaseMeshEffect, "BaseMeshEffect") {
    t.Namespace("engine");
    t.Base<Behaviour>();
    t.Property("graphic", &BaseMeshEffect::graphic);
}

RectTransform* Graphic::GetRectTransform() const {
    return GetNode() ? GetNode()->GetComponent<RectTransform>() : nullptr;
}

Canvas* Graphic::GetCanvas() const {
    return Canvas::Of(GetNode());
}

void Graphic::SetMaterialValue(const Value& value) {
    Object* object = value.IsObject() ? value.AsObject() : nullptr;
    auto* material = dynamic_cast<Material*>(object);
    if (!value.IsNil() && !material) throw std::invalid_argument("expected a Material");
    material_ =
        material ? std::static_pointer_cast<Material>(material->shared_from_this()) : nullptr;
}

void Graphic::BuildMesh(VertexHelper& vh) {
    vh.Clear();
    if (!GetRectTransform()) return;
    OnPopulateMesh(vh);
    for (const auto& component : GetNode()->Components())
        if (auto* effect = dynamic_cast<IMeshModifier*>(component.get());
            effect && !component->IsDestroyed() && effect->IsActiveModifier())
            effect->ModifyMesh(vh);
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

Graphic* BaseMeshEffect::graphic() const {
    return GetNode() ? GetNode()->GetComponent<Graphic>() : nullptr;
}

void BaseMeshEffect::OnEnable() {
    if (Graphic* g = graphic()) g->SetVerticesDirty();
}

void BaseMeshEffect::OnDisable() {
    if (Graphic* g = graphic()) g->SetVerticesDirty();
}

}  // namespace engine
