#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIEvent.h"
#include "engine/ui/UIRef.h"

namespace engine {

// A control with four looks: normal, highlighted (while the pointer is over it: a mouse
// hovering in a window, or a touch where it last pressed, until it presses elsewhere),
// pressed (while held with the pointer over it) and disabled (not interactable itself or under
// a group that is not). Disabled wins over pressed, and pressed over highlighted. Each look
// tints the target graphic (the graphic on its node unless one is named) by its colour times
// colorMultiplier.
class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
    GH_TYPE_BODY(Selectable)

public:
    enum State { Normal = 0, Highlighted = 1, Pressed = 2, Disabled = 3 };

    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1;

    bool GetInteractable() const { return interactable_; }
    void SetInteractable(bool on);
    bool IsInteractable() const;
    Graphic* GetTargetGraphic() const;
    void SetTargetGraphic(const Value& v) { target_.Set(v); }
    State CurrentState() const;

    void OnPointerDown(PointerEventData* e) override;
    void OnPointerUp(PointerEventData* e) override;
    void OnPointerEnter(PointerEventData* e) override;
    void OnPointerExit(PointerEventData* e) override;

protected:
    void OnEnable() override { ApplyTint(); }
    void OnDisable() override;
    void LateUpdate() override { ApplyTint(); }
    void ApplyTint();

private:
    bool interactable_ = true;
    bool pressed_ = false;
    bool inside_ = false;
    UIRef<Graphic> target_;
};

// A selectable that reports a click.
class Button : public Selectable, public IPointerClickHandler {
    GH_TYPE_BODY(Button)

public:
    UIEvent<> onClick;
    void OnPointerClick(PointerEventData*) override {
        if (IsActiveAndEnabled() && IsInteractable()) onClick.Invoke();
    }
};

}  // namespace engine
