#include "host/ui/UIAdaptive.h"

#include "engine/core/Node.h"
#include "host/core/AppFacade.h"
#include "host/ui/DepthGameMgr.h"

namespace host {

GH_TYPE(UIAdaptive, "UIAdaptive") {
    t.Base<engine::Behaviour>().Component().HiddenFromScripts();
}

void UIAdaptive::Start() {
    auto* depth = AppFacade::Instance()->GetManager<DepthGameMgr>();
    if (!depth) return;
    engine::Vector2 size = depth->GetScreenSize();
    if (size.y == 0) return;
    float r = size.x / size.y;
    constexpr float kDesignRatio = 0.5625f;
    if (r == kDesignRatio) return;
    GetNode()->localScale = {kDesignRatio / r, kDesignRatio / r, 1};
}

}  // namespace host
