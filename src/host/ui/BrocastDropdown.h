#pragma once

#include "engine/core/ScriptFunction.h"
#include "engine/ui/Dropdown.h"

namespace host {

// The toolkit dropdown that reports each item of its list to a script as the list builds it
// (with the option's text and the item), counting them; the count returns to 0 when the list
// closes.
class BrocastDropdown : public engine::Dropdown {
    GH_TYPE_BODY(BrocastDropdown)

public:
    int count = 0;
    engine::ScriptFunctionRef brocast;

protected:
    void OnItemCreated(int index, engine::Node* item) override;
    void OnBlockerDestroyed() override { count = 0; }
};

}  // namespace host
