#pragma once

#include "engine/core/Math.h"
#include "engine/core/Node.h"
#include "host/core/GameMgr.h"

namespace host {

// The UI layer manager: finds the UI root (the node tagged "UIRoot") and its seven layers, in
// which scripts and other managers place their screens, and adapts them to wide screens (a
// centred column 720 units wide) and, on request, to very tall ones (inset bands).
class DepthGameMgr : public GameMgr {
    GH_TYPE_BODY(DepthGameMgr)

public:
    void Initialize() override;
    void Adjust(float pixel);

    engine::Node* GetUIRoot() const { return mUIRoot.Get(); }
    engine::Node* GetUIBackground() const { return mUIBackground.Get(); }
    engine::Node* GetUIModule() const { return mUIModule.Get(); }
    engine::Node* GetUIWindow() const { return mUIWindow.Get(); }
    engine::Node* GetUIPopup() const { return mUIPopup.Get(); }
    engine::Node* GetUIEffect() const { return mUIEffect.Get(); }
    engine::Node* GetUIInfo() const { return mUIInfo.Get(); }
    engine::Node* GetUIGuide() const { return mUIGuide.Get(); }
    engine::Node* GetNative() const { return mNative.Get(); }
    engine::Vector2 GetScreenSize() const { return mScreenSize; }
    engine::Vector3 GetScreenScale() const { return mScreenScale; }
    engine::Node* GetAdjustor() const { return mAdjustor.Get(); }

private:
    void WideScreen();
    void AdjustOffset(engine::Vector2 max, engine::Vector2 min);
    engine::Node* CreateOverlay(const std::string& name);

    engine::Ref<engine::Node> mUIRoot, mUIBackground, mUIModule, mUIWindow, mUIPopup, mUIEffect,
        mUIInfo, mUIGuide, mNative, mAdjustor;
    engine::Vector3 mScreenScale{1, 1, 1};
    engine::Vector2 mScreenSize;
};

}  // namespace host
