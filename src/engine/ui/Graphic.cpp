#include "engine/ui/Graphic.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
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
    Color t = tint;
    t.a *= CanvasGroup::AlphaOf(GetNode());
    if (t == Color{1, 1, 1, 1}) return;
    for (UIVertex& v : vh.vertices)
        v.color = {v.color.r * t.r, v.color.g * t.g, v.color.b * t.b, v.color.a * t.a};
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
