#include "host/ui/UIFollower.h"

#include "engine/ui/RectTransform.h"

namespace host {

GH_TYPE(UIFollower, "UIFollower") {
    t.Base<engine::Behaviour>().Component();
    t.Property("follow", &UIFollower::GetFollow, &UIFollower::SetFollow);
    t.Field("offset", &UIFollower::offset);
}

void UIFollower::Update() {
    engine::Node* follow = GetFollow();
    if (!follow) return;
    engine::Vector3 p = engine::RectTransform::TransformPoint(follow, {}) + offset;
    engine::Vector3 own = engine::RectTransform::TransformPoint(GetNode(), {});
    if (own.x != p.x || own.y != p.y)
        engine::RectTransform::SetWorldPositionOf(GetNode(), {p.x, p.y, own.z});
}

}  // namespace host
