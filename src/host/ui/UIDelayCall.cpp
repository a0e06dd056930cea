#include "host/ui/UIDelayCall.h"

#include "engine/core/Engine.h"
#include "host/ui/ListenerGet.h"
#include "host/ui/ScriptCall.h"

namespace host {

GH_TYPE(UIDelayCall, "UIDelayCall") {
    t.Base<engine::Behaviour>().Component().HiddenFromScripts();
    t.Field("onFinish", &UIDelayCall::onFinish);
    t.Field("delayTime", &UIDelayCall::delayTime);
    t.Field("data", &UIDelayCall::data);
}

UIDelayCall* UIDelayCall::Get(engine::Node* node) {
    UIDelayCall* call = ListenerOn<UIDelayCall>(node);
    if (call) call->SetEnabled(true);
    return call;
}

UIDelayCall* UIDelayCall::Get(engine::Component* component) {
    return Get(component ? component->GetNode() : nullptr);
}

void UIDelayCall::Update() {
    delayTime -= GetEngine().unscaledDeltaTime;
    if (delayTime > 0) return;
    SetEnabled(false);
    ScriptCall(onFinish, data);
}

void UIDelayCall::OnDestroy() {
    onFinish = nullptr;
    data = {};
}

}  // namespace host
