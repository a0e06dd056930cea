#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"
#include "host/ui/UIRoleAnimation.h"

namespace host {

// Walks a character back and forth along a polyline of anchored positions at `movespeed`
// units a second, turning its UIRoleAnimation to the way it goes: action 2 right, 1 left,
// 3 up, 0 down. Needs the role animation and two points; templates only.
class PathMoveAnim : public engine::Behaviour {
    GH_TYPE_BODY(PathMoveAnim)

public:
    std::vector<engine::Vector3> pathpoints;
    float movespeed = 10;
    int TargetIndex() const { return target_; }

protected:
    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::RectTransform> rect_;
    engine::Ref<UIRoleAnimation> role_;
    int target_ = 0;
    float lastDistance_ = 0;
    bool forward_ = true;
};

}  // namespace host
