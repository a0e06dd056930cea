#pragma once

#include <memory>
#include <vector>

#include "engine/core/Value.h"
#include "host/ui/UIChild.h"
#include "host/ui/UIComponent.h"

namespace host {

// The component registry of a screen template: scripts fetch its parts by number.
class UIInterface : public UIComponent {
    GH_TYPE_BODY(UIInterface)

public:
    // pChilds[id]'s component, or null when id is outside the list.
    UIComponent* getComponent(int id) const;

    std::vector<std::shared_ptr<UIChild>> GetChilds() const { return pChilds; }
    // A list whose entries are UIChild records or, in templates, paths of the parts.
    void SetChilds(const engine::Value& list);

    std::vector<std::shared_ptr<UIChild>> pChilds;
};

}  // namespace host
