#include "host/ui/BrocastDropdown.h"

#include "host/ui/ScriptCall.h"

namespace host {

GH_TYPE(BrocastDropdown, "BrocastDropdown") {
    t.Base<engine::Dropdown>().Component();
    t.Field("count", &BrocastDropdown::count);
    t.Field("brocast", &BrocastDropdown::brocast);
}

void BrocastDropdown::OnItemCreated(int index, engine::Node* item) {
    if (brocast) ScriptCall(brocast, options[static_cast<size_t>(index)].text, item);
    ++count;
}

}  // namespace host
