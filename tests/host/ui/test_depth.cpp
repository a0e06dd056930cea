#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "UiTestSupport.h"
#include "app/HostSession.h"
#include "engine/assets/Resources.h"
#include "engine/core/Camera.h"
#include "engine/core/Renderer.h"
#include "engine/mvc/Facade.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/RectTransform.h"
#include "host/core/AppFacade.h"
#include "host/ui/DepthGameMgr.h"
#include "host/ui/UIAdaptive.h"
#include "host/ui/UIDepth.h"
#include "host/ui/UINativeAdjustor.h"
#include "host/ui/UIPixelPerfectCamera.h"
#include "host/ui/UISortingOrder.h"
#include "support/LogCapture.h"

namespace {

using engine::RectTransform;
using engine::Vector2;
using host::DepthGameMgr;

const char* kLayers[] = {"UIBackground", "UIModule", "UIWindow", "UIPopup",
                         "UIEffect",     "UIInfo",   "UIGuide"};

// The built-in templates of the test package.
void UseFixtureResources() {
    engine::Resources::SetSource([](const std::string& name) -> std::optional<std::string> {
        std::ifstream in(std::string(GH_FIXTURES) + "/package/resources/" + name + ".json");
        if (!in) return std::nullopt;
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    });
}

// A UI root of a given size without a scaler, and the layer manager on a node of its own.
class DepthTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::mvc::Facade::ResetInstance();
        UseFixtureResources();
    }
    void TearDown() override {
        engine::Resources::SetSource({});
        engine::mvc::Facade::ResetInstance();
    }
    DepthGameMgr* Make(Vector2 size) { return Make(world, size); }
    DepthGameMgr* Make(uitest::UiWorld& w, Vector2 size) {
        std::string layers;
        for (const char* name : kLayers)
            layers +=
                std::string(layers.empty() ? "" : ",") + R"({"name": ")" + name +
                R"(", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}})";
        w.Build(R"({"name": "UIRoot", "tag": "UIRoot", "rect": {"sizeDelta": [)" +
                std::to_string(size.x) + "," + std::to_string(size.y) + R"(]},
                     "children": [)" +
                layers + "]}");
        auto* depth = w.Build(R"({"name": "Mgr"})")->AddComponent<DepthGameMgr>();
        depth->Initialize();
        return depth;
    }
    RectTransform* Layer(DepthGameMgr* d, int i) {
        engine::Node* layers[] = {d->GetUIBackground(), d->GetUIModule(), d->GetUIWindow(),
                                  d->GetUIPopup(),      d->GetUIEffect(), d->GetUIInfo(),
                                  d->GetUIGuide()};
        return layers[i]->GetComponent<RectTransform>();
    }
    int Overlays(DepthGameMgr* d, const std::string& name) {
        int n = 0;
        for (const auto& c : d->GetUIRoot()->Children())
            if (c->GetName() == name + "(Clone)") ++n;
        return n;
    }
    uitest::UiWorld world;
};

TEST_F(DepthTest, WideScreensGetACentredColumn) {
    struct Case {
        Vector2 root;
        bool wide;
        float inset;
        Vector2 size;
    } cases[] = {
        {{720, 1280}, false, 0, {720, 1280}},
        {{570, 1000}, false, 0, {570, 1000}},  // ratio exactly 0.57
        {{960, 1280}, true, 120, {720, 1280}},
        {{1280, 640}, true, 920, {720, 1280}},  // a = 0.5, excess = 1840
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.root.x << "x" << c.root.y);
        uitest::UiWorld own;
        DepthGameMgr* d = Make(own, c.root);
        EXPECT_EQ(Overlays(d, "WideView"), c.wide ? 1 : 0);
        EXPECT_EQ(d->GetScreenSize(), c.size);
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(Layer(d, i)->GetOffsetMin(), (Vector2{c.inset, 0})) << kLayers[i];
            EXPECT_EQ(Layer(d, i)->GetOffsetMax(), (Vector2{-c.inset, 0})) << kLayers[i];
        }
        EXPECT_FLOAT_EQ(d->GetScreenScale().x, c.root.y == 640 ? 0.5f : 1.0f);
        ASSERT_NE(d->GetNative(), nullptr);
        EXPECT_EQ(d->GetNative()->GetParent(), nullptr);
    }
}

TEST_F(DepthTest, TallScreensLoseBandsAtTopAndBottomOnRequest) {
    DepthGameMgr* d = Make({720, 1560});
    d->Adjust(1560);
    EXPECT_EQ(Overlays(d, "AdjustView"), 0) << "not taller than the threshold";
    d->Adjust(1500);
    EXPECT_EQ(Overlays(d, "AdjustView"), 1);
    EXPECT_EQ(d->GetScreenSize(), (Vector2{720, 1444}));
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(Layer(d, i)->GetOffsetMin(), (Vector2{0, 58}));
        EXPECT_EQ(Layer(d, i)->GetOffsetMax(), (Vector2{0, -58}));
    }
    d->Adjust(1300);
    EXPECT_EQ(Overlays(d, "AdjustView"), 2);
    EXPECT_FLOAT_EQ(d->GetScreenSize().y, 1328);
    EXPECT_EQ(Layer(d, 0)->GetOffsetMin(), (Vector2{0, 58})) << "offsets are replaced, not added";
}

TEST_F(DepthTest, AdjustReplacesTheWideInsets) {
    DepthGameMgr* d = Make({960, 1280});
    d->Adjust(1000);
    EXPECT_EQ(Layer(d, 3)->GetOffsetMin(), (Vector2{0, 58}));
    EXPECT_EQ(d->GetAdjustor()->GetName(), "AdjustView(Clone)");
}

TEST_F(DepthTest, WithoutARootNothingIsFound) {
    testsupport::LogCapture log;
    auto* depth = world.Build(R"({"name": "Mgr"})")->AddComponent<DepthGameMgr>();
    depth->Initialize();
    EXPECT_TRUE(log.Has("UIRoot is null!!"));
    EXPECT_EQ(depth->GetNative(), nullptr);
    EXPECT_EQ(depth->GetUIWindow(), nullptr);
}

TEST_F(DepthTest, DepthGivesUiNodesTheirOwnCanvasAndOthersTheirRenderersOrder) {
    engine::Node* ui = world.Build(R"({"name": "Panel", "rect": {}})");
    auto* depth = ui->AddComponent<host::UIDepth>();
    world.Frames(1);
    auto* canvas = ui->GetComponent<engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_TRUE(canvas->overrideSorting);
    EXPECT_EQ(canvas->sortingOrder, 2);
    EXPECT_NE(ui->GetComponent<engine::GraphicRaycaster>(), nullptr);
    depth->SetOrder(40);
    EXPECT_EQ(canvas->sortingOrder, 40);

    engine::Node* fx = world.Build(R"({"name": "Fx", "components": [{"type": "Renderer"},
        {"type": "UIDepth", "fields": {"isUI": false}}],
        "children": [{"name": "On", "components": [{"type": "Renderer"}]},
                     {"name": "Off", "active": false, "components": [{"type": "Renderer"}]}]})");
    fx->GetComponent<host::UIDepth>()->SetOrder(7);
    EXPECT_EQ(fx->GetComponent<engine::Renderer>()->sortingOrder, 7);
    EXPECT_EQ(fx->Find("On")->GetComponent<engine::Renderer>()->sortingOrder, 7);
    EXPECT_EQ(fx->Find("Off")->GetComponent<engine::Renderer>()->sortingOrder, 0);
    EXPECT_EQ(fx->GetComponent<engine::Canvas>(), nullptr);

    engine::Node* bare = world.Build(
        R"({"name": "Bare", "components": [{"type": "UIDepth", "fields": {"isUI": false}}]})");
    world.Frames(1);
    EXPECT_EQ(bare->Components().size(), 1u) << "nothing to order, nothing added";
}

TEST_F(DepthTest, SortingOrderFollowsTheCanvasAbove) {
    engine::Node* top = world.Build(R"({"name": "Top", "rect": {},
        "components": [{"type": "Canvas", "fields": {"sortingOrder": 5}}],
        "children": [
          {"name": "Sub", "rect": {}, "components": [{"type": "Canvas"},
                                                      {"type": "UISortingOrder", "fields": {"orderInParent": 3}}]},
          {"name": "Fx", "components": [{"type": "Renderer"}, {"type": "UISortingOrder"}]}]})");
    engine::Node* lone = world.Build(R"({"name": "Lone", "rect": {},
        "components": [{"type": "Canvas", "fields": {"sortingOrder": 9}}, {"type": "UISortingOrder"}]})");
    world.Frames(1);
    auto* sub = top->Find("Sub")->GetComponent<engine::Canvas>();
    EXPECT_TRUE(sub->overrideSorting);
    EXPECT_EQ(sub->sortingOrder, 8);
    EXPECT_EQ(top->Find("Fx")->GetComponent<engine::Renderer>()->sortingOrder, 6);
    EXPECT_EQ(lone->GetComponent<engine::Canvas>()->sortingOrder, 9) << "no canvas above";
    EXPECT_FALSE(lone->GetComponent<engine::Canvas>()->overrideSorting);
}

// The booted test package: scene 0's root with its scaler, the registered layer manager.
class BootedUiTest : public ::testing::Test {
protected:
    void Boot(int width, int height) {
        engine::mvc::Facade::ResetInstance();
        app::HostSession::Options options;
        options.package = std::string(GH_FIXTURES) + "/package";
        options.data = dir / "data";
        options.device.screenWidth = width;
        options.device.screenHeight = height;
        session = std::make_unique<app::HostSession>(options);
        session->Boot();
        session->GetEngine().Step(1.0f / 30);
    }
    void TearDown() override {
        session.reset();
        engine::mvc::Facade::ResetInstance();
        std::filesystem::remove_all(dir);
    }
    DepthGameMgr* Depth() { return host::AppFacade::Instance()->GetManager<DepthGameMgr>(); }
    engine::Node* Attach(const std::string& type) {
        engine::Node* n = session->GetEngine().Find("UIRoot/UIWindow");
        engine::Node* node = engine::Node::Create("Probe", n);
        node->AddComponent<RectTransform>();
        engine::TypeRegistry::Instance().Find(type)->addTo(*node);
        session->GetEngine().Step(1.0f / 30);
        return node;
    }
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("gh-ui-boot-" + std::to_string(::getpid()));
    std::unique_ptr<app::HostSession> session;
};

TEST_F(BootedUiTest, AWideScreenSwitchesTheScalerToHeight) {
    Boot(960, 1280);
    auto* root = Depth()->GetUIRoot();
    EXPECT_FLOAT_EQ(root->GetComponent<engine::CanvasScaler>()->GetMatchWidthOrHeight(), 1);
    EXPECT_EQ(root->GetComponent<RectTransform>()->GetSize(), (Vector2{960, 1280}));
    EXPECT_EQ(Depth()->GetScreenSize(), (Vector2{720, 1280}));
    EXPECT_FLOAT_EQ(Depth()->GetScreenScale().x, 1);
    auto corners = root->Find("UIWindow")->GetComponent<RectTransform>()->GetWorldCorners();
    EXPECT_FLOAT_EQ(corners[0].x, 120);
    EXPECT_FLOAT_EQ(corners[2].x, 840);
}

TEST_F(BootedUiTest, AdaptiveScalesNodesOnScreensOfAnotherRatio) {
    Boot(720, 1440);
    EXPECT_EQ(Attach("UIAdaptive")->localScale, (engine::Vector3{1.125f, 1.125f, 1}));
}

TEST_F(BootedUiTest, AdaptiveLeavesNineBySixteenAlone) {
    Boot(1080, 1920);
    EXPECT_EQ(Attach("UIAdaptive")->localScale, (engine::Vector3{1, 1, 1}));
}

TEST_F(BootedUiTest, NativeAdjustorUndoesTheUiScale) {
    Boot(1080, 1920);
    auto* node = Attach("UINativeAdjustor");
    EXPECT_FLOAT_EQ(node->localScale.x, 1 / 1.5f);
}

TEST_F(BootedUiTest, PixelPerfectCameraHalvesTheUnitSize) {
    Boot(720, 1280);
    auto* cam = engine::Node::Create("Camera", nullptr, &session->GetEngine());
    cam->SetTag("MainCamera");
    auto* camera = cam->AddComponent<engine::Camera>();
    testsupport::LogCapture log;
    cam->AddComponent<host::UIPixelPerfectCamera>();
    session->GetEngine().Step(1.0f / 30);
    EXPECT_FLOAT_EQ(camera->orthographicSize, 10);
    EXPECT_TRUE(log.Has("######:10"));
}

}  // namespace
