#include "host/ui/DepthGameMgr.h"

#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "host/util/Util.h"

namespace host {

GH_TYPE(DepthGameMgr, "DepthGameMgr") {
    t.Base<GameMgr>().Component();
    t.Method("Adjust", &DepthGameMgr::Adjust);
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

namespace {
// The portrait size the UI is designed for, in UI units.
constexpr float kDesignWidth = 720, kDesignHeight = 1280;
constexpr float kWideRatio = 0.57f;
constexpr float kTallInset = 58;
}  // namespace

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
    WideScreen();
}

engine::Node* DepthGameMgr::CreateOverlay(const std::string& name) {
    auto tmpl = engine::Resources::LoadTemplate(name);
    if (!tmpl) {
        Util::LogError("the built-in resources have no template \"" + name + "\"");
        mAdjustor = nullptr;
        return nullptr;
    }
    mAdjustor = tmpl->Instantiate(mUIRoot.Get());
    return mAdjustor.Get();
}

void DepthGameMgr::WideScreen() {
    float w = mScreenSize.x, h = mScreenSize.y;
    if (h <= 0 || !(w / h > kWideRatio)) return;
    CreateOverlay("WideView");
    if (auto* scaler = mUIRoot->GetComponent<engine::CanvasScaler>())
        scaler->SetMatchWidthOrHeight(1);
    float a = h / kDesignHeight;
    float excess = w / a - kDesignWidth;
    AdjustOffset({-excess * 0.5f, 0}, {excess * 0.5f, 0});
    mScreenSize = {kDesignWidth, h / a};
    mScreenScale = mScreenScale * a;
}

void DepthGameMgr::Adjust(float pixel) {
    if (!(mScreenSize.y > pixel)) return;
    CreateOverlay("AdjustView");
    AdjustOffset({0, -kTallInset}, {0, kTallInset});
    mScreenSize.y -= 2 * kTallInset;
}

void DepthGameMgr::AdjustOffset(engine::Vector2 max, engine::Vector2 min) {
    for (const auto& layer :
         {mUIBackground, mUIModule, mUIWindow, mUIPopup, mUIEffect, mUIInfo, mUIGuide}) {
        auto* rect = layer ? layer->GetComponent<engine::RectTransform>() : nullptr;
        if (!rect) continue;
        rect->SetOffsetMax(max);
        rect->SetOffsetMin(min);
    }
}

}  // namespace host
