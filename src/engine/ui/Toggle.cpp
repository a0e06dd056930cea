#include "engine/ui/Toggle.h"

namespace engine {

GH_TYPE(Toggle, "Toggle") {
    t.Namespace("engine");
    t.Base<Behaviour>().Component();
    t.Property("isOn", &Toggle::GetIsOn, &Toggle::SetIsOn);
    t.Property("graphic", &Toggle::GetGraphic, &Toggle::SetGraphic);
}

void Toggle::SetIsOn(bool on) {
    if (on == isOn_) return;
    isOn_ = on;
    UpdateGraphic();
    onValueChanged.Invoke(isOn_);
}

void Toggle::UpdateGraphic() {
    if (Graphic* g = GetGraphic()) g->SetEnabled(isOn_);
}

}  // namespace engine
