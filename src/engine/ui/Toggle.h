#pragma once

#include "engine/core/Component.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIEvent.h"
#include "engine/ui/UIRef.h"

namespace engine {

// An on/off switch flipped by a click; its check mark graphic shows while it is on.
class Toggle : public Behaviour, public IPointerClickHandler {
    GH_TYPE_BODY(Toggle)

public:
    UIEvent<bool> onValueChanged;
    bool GetIsOn() const { return isOn_; }
    void SetIsOn(bool on);
    void SetGraphic(const Value& v) { graphic_.Set(v); }
    Graphic* GetGraphic() const { return graphic_.Get(GetNode()); }
    void OnPointerClick(PointerEventData*) override {
        if (IsActiveAndEnabled()) SetIsOn(!isOn_);
    }

protected:
    void Start() override { UpdateGraphic(); }

private:
    void UpdateGraphic();
    bool isOn_ = false;
    UIRef<Graphic> graphic_;
};

}  // namespace engine
