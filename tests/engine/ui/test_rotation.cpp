/*
 * Turns a bar by a quarter and checks that corners, drawing, hit tests, clicks and mask bounds
 * agree on where it is. The fixture builds an event system and a canvas with a reference
 * resolution equal to the screen, so world units are pixels with y upwards. The bar, 120 × 20
 * about (100, 100), then covers x from 90 to 110 and y from 40 to 160, and most expected numbers
 * follow from that.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/SceneLoader.h"
#include "engine/io/Device.h"
#include "engine/render/ScreenRenderer.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// Counts the clicks delivered to its node, so a test can tell a hit from a miss.
class ClickCounter : public Behaviour, public IPointerClickHandler {
    GH_TYPE_BODY(ClickCounter)

public:
    void OnPointerClick(PointerEventData*) override { ++clicks; }
    int clicks = 0;
};

// Registers the component under the name the fixture's JSON uses; without it the scene could not
// name this type.
GH_TYPE(ClickCounter, "TestClickCounter") {
    t.Base<Behaviour>().Component();
}

// A 200 × 200 screen with a 120 × 20 white bar in the middle, turned a quarter turn.
class RotationTest : public ::testing::Test {
protected:
    void SetUp() override {
        Device::Overrides o;
        o.screenWidth = o.screenHeight = 200;
        Device::Configure(o);
        SceneLoader::BuildNode(nlohmann::json::parse(R"({"name": "ES", "components": [{"type": "EventSystem"}]})"),
                               nullptr, engine, "test");
        root = SceneLoader::BuildNode(nlohmann::json::parse(R"({"name": "Root", "rect": {},
          "components": [{"type": "Canvas"}, {"type": "GraphicRaycaster"},
                         {"type": "CanvasScaler", "fields": {"referenceResolution": [200, 200]}}],
          "children": [{"name": "Bar", "rect": {"sizeDelta": [120, 20]},
                        "components": [{"type": "Image"}, {"type": "TestClickCounter"}]}]})"),
                                      nullptr, engine, "test");
        bar = root->Find("Bar");
        // Set on the node after building, then followed by a step, so the tests start from a scene
        // that has run with the turn in place.
        bar->localEulerAngles = {0, 0, 90};
        engine.Step(1.0f / 30);
    }
    void TearDown() override { Device::Configure({}); }
    // Gives the name of the first object hit, or "-" where nothing is.
    std::string Hit(Vector2 p) {
        auto hits = GraphicRaycaster::RaycastAll(engine, p);
        return hits.empty() ? "-" : hits.front()->GetNode()->GetName();
    }
    Engine engine;
    Node* root = nullptr;
    Node* bar = nullptr;
};

TEST_F(RotationTest, CornersTurnAboutThePivotThroughTheWholeChain) {
    auto c = bar->GetComponent<RectTransform>()->GetWorldCorners();
    // Lower-left (-60, -10) turns to (10, -60) about the centre (100, 100).
    EXPECT_NEAR(c[0].x, 110, 1e-3);
    EXPECT_NEAR(c[0].y, 40, 1e-3);
    // The opposite corner (60, 10) turns to (-10, 60), hence (90, 160).
    EXPECT_NEAR(c[2].x, 90, 1e-3);
    EXPECT_NEAR(c[2].y, 160, 1e-3);

    Node* child = Node::Create("Child", bar);
    auto* rect = child->AddComponent<RectTransform>();
    rect->anchoredPosition = {50, 0};
    child->localScale = {2, 2, 1};
    child->localEulerAngles = {0, 0, -90};
    // Scale comes first, then the child's turn, its position and the bar's turn. The point (10, 0)
    // becomes (20, 0), and the two turns cancel. The child's offset (50, 0) lies in the turned bar
    // and so points up, which gives (100 + 20, 100 + 50).
    Vector3 p = RectTransform::TransformPoint(child, {10, 0, 0});
    EXPECT_NEAR(p.x, 120, 1e-3) << "the child's own turn undoes the bar's";
    EXPECT_NEAR(p.y, 150, 1e-3);
    Vector3 back = RectTransform::InverseTransformPoint(child, p);
    EXPECT_NEAR(back.x, 10, 1e-3);
    EXPECT_NEAR(back.y, 0, 1e-3);
}

TEST_F(RotationTest, ARotatedBarIsHitWhereItIsDrawn) {
    auto renderer = ScreenRenderer::CreateHeadless(200, 200);
    renderer->Render(engine);
    auto pixels = renderer->Pixels();
    auto white = [&](int x, int yUp) {
        // Pixel rows run from the top down, while the probes count y from the bottom, hence 199 -
        // yUp.
        size_t i = (static_cast<size_t>(199 - yUp) * 200 + x) * 4;
        return pixels[i] == 255 && pixels[i + 1] == 255 && pixels[i + 2] == 255;
    };
    struct Probe {
        Vector2 at;
        bool inside;
    };
    // Chosen to tell the turned bar from the unturned one: (100, 150) lies only in the turned bar,
    // (150, 100) only in the unturned one, and (100, 170) is just past the end at 160.
    const Probe probes[] = {
        {{100, 150}, true},  {{100, 45}, true},  {{95, 100}, true},
        {{150, 100}, false}, {{40, 100}, false}, {{100, 170}, false},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(std::to_string(p.at.x) + ", " + std::to_string(p.at.y));
        EXPECT_EQ(white(static_cast<int>(p.at.x), static_cast<int>(p.at.y)), p.inside);
        EXPECT_EQ(Hit(p.at), p.inside ? "Bar" : "-");
    }

    // One press and release on the bar and one beside it; only the first may count.
    auto* es = EventSystem::Current();
    es->PointerDown({100, 150});
    es->PointerUp({100, 150});
    es->PointerDown({150, 100});
    es->PointerUp({150, 100});
    engine.Step(1.0f / 30);
    EXPECT_EQ(bar->GetComponent<ClickCounter>()->clicks, 1);
}

TEST_F(RotationTest, ATurnedMaskClipsToItsBounds) {
    bar->AddComponent<RectMask2D>();
    Rect r = bar->GetComponent<RectMask2D>()->WorldRect();
    EXPECT_NEAR(r.x, 90, 1e-3);
    EXPECT_NEAR(r.y, 40, 1e-3);
    EXPECT_NEAR(r.width, 20, 1e-3);
    EXPECT_NEAR(r.height, 120, 1e-3);
    bar->localEulerAngles.z = 45;
    // The bounds are upright whatever the angle. At 45 degrees both sides add to the width: (120 +
    // 20) / √2 = 70 * √2, about 99.
    r = bar->GetComponent<RectMask2D>()->WorldRect();
    EXPECT_NEAR(r.width, 70 * std::sqrt(2.0f), 1e-3);
}

}  // namespace
}  // namespace engine
