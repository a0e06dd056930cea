#include "engine/ui/Dropdown.h"

#include <algorithm>

namespace engine {

GH_TYPE(Dropdown, "Dropdown") {
    t.Namespace("engine");
    t.Base<Behaviour>().Component();
    t.Field("options", &Dropdown::options);
    t.Property("value", &Dropdown::GetValue, &Dropdown::SetValue);
    t.Property("captionText", &Dropdown::GetCaptionText, &Dropdown::SetCaptionText);
    t.Method("RefreshShownValue", &Dropdown::RefreshShownValue);
}

void Dropdown::SetValue(int value) {
    value = options.empty() ? 0 : std::clamp(value, 0, static_cast<int>(options.size()) - 1);
    if (value == value_) return;
    value_ = value;
    RefreshShownValue();
    onValueChanged.Invoke(value_);
}

void Dropdown::RefreshShownValue() {
    Text* caption = GetCaptionText();
    if (caption && value_ < static_cast<int>(options.size())) caption->SetText(options[value_]);
}

void Dropdown::OnPointerClick(PointerEventData*) {
    if (IsActiveAndEnabled() && !options.empty())
        SetValue((value_ + 1) % static_cast<int>(options.size()));
}

}  // namespace engine
