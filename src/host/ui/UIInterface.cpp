#include "host/ui/UIInterface.h"

#include <stdexcept>

#include "engine/core/Node.h"

namespace host {

GH_TYPE(UIInterface, "UIInterface") {
    t.Base<UIComponent>().Component();
    t.Property("pChilds", &UIInterface::GetChilds, &UIInterface::SetChilds);
    t.Method("getComponent", &UIInterface::getComponent);
}

UIComponent* UIInterface::getComponent(int id) const {
    if (id < 0 || static_cast<size_t>(id) >= pChilds.size() || !pChilds[id]) return nullptr;
    return pChilds[id]->GetComponent();
}

void UIInterface::SetChilds(const engine::Value& list) {
    if (list.IsNil()) {
        pChilds.clear();
        return;
    }
    if (!list.IsList()) throw std::invalid_argument("pChilds: expected a list");
    std::vector<std::shared_ptr<UIChild>> childs;
    for (const engine::Value& entry : list.AsList()) {
        if (auto* record = dynamic_cast<UIChild*>(entry.IsObject() ? entry.AsObject() : nullptr)) {
            childs.push_back(std::static_pointer_cast<UIChild>(record->shared_from_this()));
            continue;
        }
        if (!entry.IsString())
            throw std::invalid_argument("pChilds: expected UIChild records or paths");
        auto child = std::make_shared<UIChild>();
        child->owner = GetNode();
        child->SetComponent(entry);
        childs.push_back(child);
    }
    pChilds = std::move(childs);
}

}  // namespace host
