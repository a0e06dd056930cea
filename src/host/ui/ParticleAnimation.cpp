#include "host/ui/ParticleAnimation.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "host/ui/ScriptCall.h"

namespace host {

GH_TYPE(ParticleAnimation, "ParticleAnimation") {
    t.Base<engine::Behaviour>().Component();
    t.Method("SetScale", &ParticleAnimation::SetScale);
    t.Method("Play", &ParticleAnimation::Play);
    t.Field("duration", &ParticleAnimation::duration);
    t.Field("isLoop", &ParticleAnimation::isLoop);
    t.Field("forceLoop", &ParticleAnimation::forceLoop);
    t.Field("onComplete", &ParticleAnimation::onComplete);
}

namespace {
// Inactive nodes included: an effect may switch parts of itself on later.
void Collect(engine::Node* node, std::vector<engine::Ref<engine::ParticleSystem>>& out) {
    for (engine::ParticleSystem* ps : node->GetComponents<engine::ParticleSystem>())
        out.emplace_back(ps);
    for (const auto& child : node->Children()) Collect(child.get(), out);
}
}  // namespace

void ParticleAnimation::Start() {
    systems_.clear();
    Collect(GetNode(), systems_);
    collected_ = true;
}

void ParticleAnimation::OnEnable() {
    accumulator_ = 0;
}

void ParticleAnimation::Update() {
    if (isLoop) {
        SetEnabled(false);
        return;
    }
    accumulator_ += GetEngine().deltaTime;
    if (accumulator_ < duration) return;
    if (forceLoop) {
        accumulator_ = 0;
        if (!systems_.empty())
            if (engine::ParticleSystem* first = systems_.front().Get()) {
                first->Stop(true);
                first->Play();
            }
        return;
    }
    engine::Node* node = GetNode();
    node->SetActive(false);
    ScriptCall(onComplete, node);
}

void ParticleAnimation::Play() {
    GetNode()->SetActive(true);
}

void ParticleAnimation::SetScale(float scale) {
    if (!collected_ || scale == currentScale_) return;
    for (const auto& ref : systems_)
        if (engine::ParticleSystem* ps = ref.Get()) {
            engine::Vector3& s = ps->GetNode()->localScale;
            s = s * scale;
        }
    currentScale_ = scale;
}

void ParticleAnimation::OnDestroy() {
    onComplete = nullptr;
}

}  // namespace host
