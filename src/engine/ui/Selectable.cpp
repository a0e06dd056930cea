#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

GH_TYPE(Selectable, "Selectable") {
    t.Namespace("engine");
    t.Base<Behaviour>().Component();
    t.Field("normalColor", &Selectable::normalColor);
    t.Field("highlightedColor", &Selectable::highlightedColor);
    t.Field("pressedColor", &Selectable::pressedColor);
    t.Field("disabledColor", &Selectable::disabledColor);
    t.Field("colorMultiplier", &Selectable::colorMultiplier);
    t.Property("interactable", &Selectable::GetInteractable, &Selectable::SetInteractable);
    t.Property("targetGraphic", &Selectable::GetTargetGraphic, &Selectable::SetTargetGraphic);
    t.Method("IsInteractable", &Selectable::IsInteractable);
}

GH_TYPE(Button, "Button") {
    t.Namespace("engine");
    t.Base<Selectable>().Component();
}

void Selectable::SetInteractable(bool on) {
    interactable_ = on;
    ApplyTint();
}

bool Selectable::IsInteractable() const {
    return interactable_ && CanvasGroup::InteractableAt(GetNode());
}

Graphic* Selectable::GetTargetGraphic() const {
    if (Graphic* g = target_.Get(GetNode())) return g;
    return GetNode() ? GetNode()->GetComponent<Graphic>() : nullptr;
}

Selectable::State Selectable::CurrentState() const {
    if (!IsInteractable()) return Disabled;
    if (pressed_ && inside_) return Pressed;
    if (inside_) return Highlighted;
    return Normal;
}

void Selectable::ApplyTint() {
    Graphic* g = GetTargetGraphic();
    if (!g) return;
    const Color* c[] = {&normalColor, &highlightedColor, &pressedColor, &disabledColor};
    Color tint = *c[CurrentState()];
    float m = colorMultiplier;
    g->tint = {std::min(tint.r * m, 1.0f), std::min(tint.g * m, 1.0f), std::min(tint.b * m, 1.0f),
               std::min(tint.a * m, 1.0f)};
}

void Selectable::OnPointerDown(PointerEventData*) {
    if (!IsInteractable()) return;
    pressed_ = true;
    ApplyTint();
}

void Selectable::OnPointerUp(PointerEventData*) {
    if (!pressed_) return;
    pressed_ = false;
    ApplyTint();
}

void Selectable::OnPointerEnter(PointerEventData*) {
    inside_ = true;
    ApplyTint();
}

void Selectable::OnPointerExit(PointerEventData*) {
    inside_ = false;
    ApplyTint();
}

void Selectable::OnDisable() {
    pressed_ = inside_ = false;
    if (Graphic* g = GetTargetGraphic()) g->tint = {1, 1, 1, 1};
}

}  // namespace engine
