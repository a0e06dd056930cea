#pragma once

#include <string>

#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/UIRef.h"
#include "host/ui/UIComponent.h"

namespace host {

// One entry of a UIInterface: a part and what it is for. A template names the part by its
// path below the interface's node.
class UIChild : public engine::Object {
    GH_TYPE_BODY(UIChild)

public:
    std::string pDescription = "子节点功能描述";
    UIComponent* GetComponent() const { return pComponent.Get(owner.Get()); }
    void SetComponent(const engine::Value& v) { pComponent.Set(v); }

    engine::UIRef<UIComponent> pComponent;
    engine::Ref<engine::Node> owner;  // the node paths start from
};

}  // namespace host
