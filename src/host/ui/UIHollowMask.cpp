#include "host/ui/UIHollowMask.h"

#include "engine/assets/Material.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/io/Device.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "host/core/AppFacade.h"
#include "host/resources/AssetGameMgr.h"
#include "host/ui/DepthGameMgr.h"

namespace host {

GH_TYPE(UIHollowMask, "UIHollowMask") {
    t.Base<engine::Behaviour>().Component();
    t.Method("Set", static_cast<void (UIHollowMask::*)(float, float, float, float, float)>(
                        &UIHollowMask::Set));
    t.Method("Set", static_cast<void (UIHollowMask::*)(engine::Node*, float)>(&UIHollowMask::Set));
    t.Method("Play", &UIHollowMask::Play);
}

namespace {

float ScreenWidth() {
    return static_cast<float>(engine::Device::ScreenWidth());
}
float ScreenHeight() {
    return static_cast<float>(engine::Device::ScreenHeight());
}

// The game's material when its bundles have it; else one on the compiled-in shader, so that a
// tutorial still dims the screen when the asset is missing.
std::shared_ptr<engine::Material> LoadHollowMaterial() {
    std::shared_ptr<engine::Material> material;
    if (auto* assets = AppFacade::Instance()->GetManager<AssetGameMgr>())
        material = assets->LoadMaterial(UIHollowMask::kMaterialPath);
    if (material) return material;
    engine::Log::Warning(std::string(UIHollowMask::kMaterialPath) +
                         " is not loaded; the hollow mask uses the built-in shader");
    return std::make_shared<engine::Material>("Custom/MaskHollow");
}

}  // namespace

void UIHollowMask::Start() {
    Begin();
}

void UIHollowMask::Begin() {
    if (mIsStart) return;
    mIsStart = true;
    mImage = GetComponent<engine::Image>();
    if (auto* depth = AppFacade::Instance()->GetManager<DepthGameMgr>()) mSceneSize = depth->GetScreenSize();
    if (mSceneSize.x <= 0 || mSceneSize.y <= 0) mSceneSize = {ScreenWidth(), ScreenHeight()};
    if (mImage) mImage->SetMaterial(LoadHollowMaterial()->Clone());
    SetEnabled(false);
}

void UIHollowMask::RawSet(float x, float y, float w, float h) {
    engine::Material* material = mImage ? mImage->GetMaterial() : nullptr;
    if (!material) return;
    material->SetFloat("_centerX", (mSceneSize.x / 2 + x) / mSceneSize.x);
    material->SetFloat("_centerY", (mSceneSize.y / 2 + y) / mSceneSize.y);
    material->SetFloat("_sizeX", (w / 2) / mSceneSize.x);
    material->SetFloat("_sizeY", (h / 2) / mSceneSize.y);
}

void UIHollowMask::Set(float x, float y, float w, float h, float pivot) {
    Begin();
    if (pivot != 0) y += mSceneSize.y * pivot * 0.5f;
    mRect = {x, y, w, h};
    RawSet(x, y, w, h);
}

void UIHollowMask::Set(engine::Node* trans, float pivot) {
    if (!trans) return;
    Begin();
    engine::Node* parent = GetNode()->GetParent();
    engine::Vector3 world = engine::RectTransform::TransformPoint(trans, {0, 0, 0});
    engine::Vector3 local =
        parent ? engine::RectTransform::InverseTransformPoint(parent, world) : world;
    auto* rect = trans->GetComponent<engine::RectTransform>();
    engine::Vector2 size = rect ? rect->sizeDelta : engine::Vector2{};
    Set(local.x, local.y, size.x, size.y, pivot);
}

void UIHollowMask::Play() {
    Begin();
    if (mRect.width == 0 || mRect.height == 0) {
        SetEnabled(false);
        return;
    }
    float w = ScreenWidth(), h = ScreenHeight();
    RawSet(0, 0, w, h);
    mSpeed = {mRect.x / ANIM_TIME, mRect.y / ANIM_TIME, (w - mRect.width) / ANIM_TIME,
              (h - mRect.height) / ANIM_TIME};
    mTime = 0;
    SetEnabled(true);
}

void UIHollowMask::Update() {
    mTime += GetEngine().deltaTime;
    if (mTime >= ANIM_TIME) {
        mTime = ANIM_TIME;
        SetEnabled(false);
    }
    float t = mTime, w = ScreenWidth(), h = ScreenHeight();
    RawSet(mSpeed[0] * t, mSpeed[1] * t, w - mSpeed[2] * t, h - mSpeed[3] * t);
}

}  // namespace host
