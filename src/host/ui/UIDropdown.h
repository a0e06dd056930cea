#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/core/Component.h"
#include "engine/core/ScriptFunction.h"
#include "host/ui/BrocastDropdown.h"

namespace host {

// Script access to the BrocastDropdown on its node: options are gathered with AddOption and
// shown by Refresh; AddEvent subscribes a script to the choice (once more at every call).
class UIDropdown : public engine::Behaviour {
    GH_TYPE_BODY(UIDropdown)

public:
    engine::ScriptFunctionRef func;

    void AddOption(const std::string& text, const engine::Value& sprite);
    void RemoveOption(const std::string& text);
    void Clear();
    void Refresh();
    void AddEvent(engine::ScriptFunctionRef func, engine::ScriptFunctionRef brocast);
    // Chooses an option (notifying the subscriptions when the choice changes) and calls func
    // with it; nothing for an index outside the options.
    void ShowDropItem(int index);
    const std::vector<engine::Dropdown::OptionData>& Options() const { return mOptions; }

protected:
    void Awake() override;

private:
    engine::Ref<BrocastDropdown> mDropdown;
    std::vector<engine::Dropdown::OptionData> mOptions;
};

}  // namespace host
