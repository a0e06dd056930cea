#include "host/ui/UIDropdown.h"

#include "engine/ui/Image.h"
#include "host/ui/ScriptCall.h"

namespace host {

GH_TYPE(UIDropdown, "UIDropdown") {
    t.Base<engine::Behaviour>().Component();
    t.Method("AddOption", &UIDropdown::AddOption);
    t.Method("RemoveOption", &UIDropdown::RemoveOption);
    t.Method("Clear", &UIDropdown::Clear);
    t.Method("Refresh", &UIDropdown::Refresh);
    t.Method("AddEvent", &UIDropdown::AddEvent);
    t.Method("ShowDropItem", &UIDropdown::ShowDropItem);
}

void UIDropdown::Awake() {
    mOptions.clear();
    mDropdown = GetNode()->GetComponent<BrocastDropdown>();
}

void UIDropdown::AddOption(const std::string& text, const engine::Value& sprite) {
    mOptions.push_back({text, engine::Image::ResolveSprite(sprite)});
}

void UIDropdown::RemoveOption(const std::string& text) {
    for (auto it = mOptions.begin(); it != mOptions.end(); ++it)
        if (it->text == text) {
            mOptions.erase(it);
            return;
        }
}

void UIDropdown::Clear() {
    mOptions.clear();
    if (BrocastDropdown* d = mDropdown.Get()) d->ClearOptions();
}

void UIDropdown::Refresh() {
    BrocastDropdown* d = mDropdown.Get();
    if (!d) return;
    d->options = mOptions;
    d->RefreshShownValue();
}

void UIDropdown::AddEvent(engine::ScriptFunctionRef fn, engine::ScriptFunctionRef brocast) {
    BrocastDropdown* d = mDropdown.Get();
    if (!d || !fn) return;
    func = fn;
    if (brocast) d->brocast = brocast;
    d->onValueChanged.AddListener([fn](int index) { ScriptCall(fn, index); });
}

void UIDropdown::ShowDropItem(int index) {
    BrocastDropdown* d = mDropdown.Get();
    if (!d || index < 0 || index >= static_cast<int>(d->options.size())) return;
    d->SetValue(index);
    ScriptCall(func, index);
}

}  // namespace host
