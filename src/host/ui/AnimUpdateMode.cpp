#include "host/ui/AnimUpdateMode.h"

#include "engine/animation/Animator.h"
#include "engine/core/Node.h"

namespace host {

GH_TYPE(AnimUpdateMode, "AnimUpdateMode") {
    t.Base<engine::Behaviour>().Component().HiddenFromScripts();
}

namespace {

void Unscale(engine::Node* node) {
    for (engine::Animator* a : node->GetComponents<engine::Animator>())
        a->updateMode = engine::Animator::UnscaledTime;
    for (const auto& child : node->Children())
        if (child->GetActiveSelf()) Unscale(child.get());
}

}  // namespace

void AnimUpdateMode::Start() {
    Unscale(GetNode());
}

}  // namespace host
