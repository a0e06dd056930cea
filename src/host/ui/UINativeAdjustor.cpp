#include "host/ui/UINativeAdjustor.h"

#include "engine/core/Engine.h"
#include "host/core/AppFacade.h"
#include "host/ui/DepthGameMgr.h"

namespace host {

GH_TYPE(UINativeAdjustor, "UINativeAdjustor") {
    t.Base<engine::Behaviour>().Component().HiddenFromScripts();
    t.Field("scale", &UINativeAdjustor::scale);
}

namespace {
engine::Vector3 Divided(float scale, engine::Vector3 by) {
    return {scale / by.x, scale / by.y, scale / by.z};
}
}  // namespace

void UINativeAdjustor::Start() {
    if (auto* depth = AppFacade::Instance()->GetManager<DepthGameMgr>())
        GetNode()->localScale = Divided(scale, depth->GetScreenScale());
}

void UINativeAdjustor::ResetScale() {
    if (engine::Node* root = GetEngine().FindWithTag("UIRoot"))
        GetNode()->localScale = Divided(scale, root->localScale);
}

}  // namespace host
