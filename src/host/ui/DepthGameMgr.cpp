#include "host/ui/DepthGameMgr.h"

#include "engine/core/Engine.h"
#include "engine/ui/RectTransform.h"
#include "host/util/Util.h"

namespace host {

GH_TYPE(DepthGameMgr, "DepthGameMgr") {
    t.Base<GameMgr>().Component();
    t.Property("UIRoot", &DepthGameMgr::GetUIRoot);
    t.Property("UIBackground", &DepthGameMgr::GetUIBackground);
    t.Property("UIModule", &DepthGameMgr::GetUIModule);
    t.Property("UIWindow", &DepthGameMgr::GetUIWindow);
    t.Property("UIPopup", &DepthGameMgr::GetUIPopup);
    t.Property("UIEffect", &DepthGameMgr::GetUIEffect);
    t.Property("UIInfo", &DepthGameMgr::GetUIInfo);
    t.Property("UIGuide", &DepthGameMgr::GetUIGuide);
    t.Property("Native", &DepthGameMgr::GetNative);
    t.Property("ScreenSize", &DepthGameMgr::GetScreenSize);
    t.Property("ScreenScale", &DepthGameMgr::GetScreenScale);
}

void DepthGameMgr::Initialize() {
    GameMgr::Initialize();
    engine::Node* root = GetEngine().FindWithTag("UIRoot");
    if (!root) {
        Util::LogError("UIRoot is null!!");
        return;
    }
    mUIRoot = root;
    if (auto* rect = root->GetComponent<engine::RectTransform>()) mScreenSize = rect->GetSize();
    mScreenScale = root->localScale;
    mUIBackground = root->Find("UIBackground");
    mUIModule = root->Find("UIModule");
    mUIWindow = root->Find("UIWindow");
    mUIPopup = root->Find("UIPopup");
    mUIEffect = root->Find("UIEffect");
    mUIInfo = root->Find("UIInfo");
    mUIGuide = root->Find("UIGuide");
    mNative = engine::Node::Create("Native", nullptr, &GetEngine());
}

}  // namespace host
