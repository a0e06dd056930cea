#include "host/ui/UIItemRenderer.h"

#include "host/ui/ScriptCall.h"

namespace host {

GH_TYPE(UIItemRenderer, "UIItemRenderer") {
    t.Base<UIBaseBehaviour>().Component();
    t.Field("eventHandler", &UIItemRenderer::eventHandler);
    t.Field("onStart", &UIItemRenderer::onStart);
    t.Field("onCommit", &UIItemRenderer::onCommit);
    t.Field("onDestroy", &UIItemRenderer::onDestroy);
}

void UIItemRenderer::Start() {
    UIBaseBehaviour::Start();
    ScriptCall(onStart, GetNode());
}

void UIItemRenderer::CommitData() {
    ScriptCall(onCommit, GetNode(), mData);
}

void UIItemRenderer::OnDestroy() {
    ScriptCall(onDestroy, GetNode());
}

}  // namespace host
