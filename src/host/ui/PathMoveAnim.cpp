#include "host/ui/PathMoveAnim.h"

#include <cmath>

#include "engine/core/Engine.h"

namespace host {

GH_TYPE(PathMoveAnim, "PathMoveAnim") {
    t.Base<engine::Behaviour>().Component().HiddenFromScripts();
    t.Field("pathpoints", &PathMoveAnim::pathpoints);
    t.Field("movespeed", &PathMoveAnim::movespeed);
}

namespace {

float Length(engine::Vector3 v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

}  // namespace

void PathMoveAnim::Start() {
    rect_ = GetNode()->GetComponent<engine::RectTransform>();
    role_ = GetNode()->GetComponent<UIRoleAnimation>();
}

void PathMoveAnim::Update() {
    UIRoleAnimation* role = role_.Get();
    engine::RectTransform* rect = rect_.Get();
    if (!role || !rect || pathpoints.size() < 2) return;
    engine::Node* node = GetNode();
    engine::Vector3 here{rect->anchoredPosition.x, rect->anchoredPosition.y,
                         node->localPosition.z};
    engine::Vector3 target = pathpoints[static_cast<size_t>(target_)];
    engine::Vector3 to = target - here;
    float d = Length(to);
    float stepLength = GetEngine().deltaTime * movespeed;
    engine::Vector3 next = d <= stepLength ? target : here + to * (stepLength / d);
    rect->anchoredPosition = {next.x, next.y};
    node->localPosition.z = next.z;
    lastDistance_ = d;
    if (d >= 0.1f) return;

    engine::Vector3 reached = target;
    int last = static_cast<int>(pathpoints.size()) - 1;
    if (forward_) {
        if (++target_ >= last) forward_ = false;
    } else {
        if (--target_ <= 0) forward_ = true;
    }
    engine::Vector3 way = pathpoints[static_cast<size_t>(target_)] - reached;
    float n = Length(way);
    if (n > 0) way = way * (1 / n);
    role->SetAct(way.x > 0 ? 2 : way.x < 0 ? 1 : way.y > 0 ? 3 : 0);
}

}  // namespace host
