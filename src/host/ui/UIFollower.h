#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "host/ui/NodeRef.h"

namespace host {

// Keeps its node at another node's world position plus an offset, in x and y (its own depth
// stays).
class UIFollower : public engine::Behaviour {
    GH_TYPE_BODY(UIFollower)

public:
    engine::Vector3 offset;
    engine::Node* GetFollow() const { return follow_.Get(GetNode()); }
    void SetFollow(const engine::Value& v) { follow_.Set(v); }

protected:
    void Update() override;

private:
    NodeRef follow_;
};

}  // namespace host
