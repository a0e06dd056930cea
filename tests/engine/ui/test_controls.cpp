/*
 * Builds small UI trees from JSON, steps the engine so that states and layout are brought up to
 * date, and checks buttons, canvas groups and layout groups. Pointer input goes through the event
 * system, so hits are found by raycasting as in a running game.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/SceneLoader.h"
#include "engine/io/Device.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Selectable.h"

namespace engine {
namespace {

// The screen and the scaler's reference resolution are both 400 by 400, so one canvas unit is one
// pixel and (200, 200) is the centre of the root.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Device::Overrides o;
        o.screenWidth = o.screenHeight = 400;
        Device::Configure(o);
        Build(R"({"name": "ES", "components": [{"type": "EventSystem"}]})");
        root = Build(R"({"name": "Root", "rect": {}, "components": [{"type": "Canvas"},
            {"type": "GraphicRaycaster"},
            {"type": "CanvasScaler", "fields": {"referenceResolution": [400, 400]}}]})");
    }
    // Device settings are static and would outlive the test, so they are put back to the defaults
    // for whatever runs next.
    void TearDown() override { Device::Configure({}); }
    Node* Build(const std::string& text, Node* parent = nullptr) {
        return SceneLoader::BuildNode(nlohmann::json::parse(text), parent, engine, "test");
    }
    void Frame() { engine.Step(1.0f / 30); }
    Engine engine;
    Node* root = nullptr;
};

TEST_F(ControlsTest, ButtonsTintTheirLooksAndClickOnlyWhenInteractable) {
    Node* node = Build(R"({"name": "B", "rect": {"sizeDelta": [100, 40]},
        "components": [{"type": "Image", "fields": {"color": [1, 0, 0, 1]}}, {"type": "Button"}]})",
                       root);
    auto* button = node->GetComponent<Button>();
    auto* image = node->GetComponent<Image>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    Frame();
    auto* es = EventSystem::Current();
    // The button is 100 by 40 in the middle of the canvas, so this point hits it. The release
    // happens over the same button, which makes it a click and leaves the button highlighted.
    es->PointerDown({200, 200});
    Frame();
    EXPECT_EQ(button->CurrentState(), Selectable::Pressed);
    EXPECT_FLOAT_EQ(image->tint.r, 0.78f);
    EXPECT_EQ(image->color, (Color{1, 0, 0, 1})) << "the colour itself stays";
    es->PointerUp({200, 200});
    Frame();
    EXPECT_EQ(button->CurrentState(), Selectable::Highlighted);
    EXPECT_EQ(clicks, 1);

    VertexHelper vh;
    Node* group = Build(R"({"name": "G", "rect": {},
        "components": [{"type": "CanvasGroup", "fields": {"alpha": 0.5, "interactable": false}}]})",
                        root);
    node->SetParent(group);
    Frame();
    EXPECT_EQ(button->CurrentState(), Selectable::Disabled);
    image->BuildMesh(vh);
    // The image's own alpha is 1, so 0.25 comes from 0.5 for the group and 0.5 for the disabled
    // tint.
    EXPECT_FLOAT_EQ(vh.vertices[0].color.a, 0.25f) << "the group's alpha times the disabled look";
    es->PointerDown({200, 200});
    es->PointerUp({200, 200});
    Frame();
    EXPECT_EQ(clicks, 1);

    // With blocksRaycasts off the button is still there, but no ray finds it.
    group->GetComponent<CanvasGroup>()->blocksRaycasts = false;
    EXPECT_TRUE(GraphicRaycaster::RaycastAll(engine, {200, 200}).empty());
}

TEST_F(ControlsTest, LayoutGroupsPlaceChildrenAndFittersSizeToThem) {
    Node* list = Build(R"({"name": "List", "rect": {"sizeDelta": [200, 300]},
        "components": [{"type": "VerticalLayoutGroup", "fields": {"padding": [10, 0, 5, 0],
            "spacing": 4, "childControlWidth": true, "childForceExpandWidth": true}},
          {"type": "ContentSizeFitter", "fields": {"verticalFit": 2}}],
        "children": [{"name": "A", "rect": {"sizeDelta": [50, 20]}},
                     {"name": "B", "rect": {"sizeDelta": [50, 30]}, "components": [{"type": "LayoutElement", "fields": {"preferredHeight": 40}}]},
                     {"name": "Skip", "rect": {"sizeDelta": [50, 30]}, "components": [{"type": "LayoutElement", "fields": {"ignoreLayout": true}}]},
                     {"name": "C", "active": false, "rect": {"sizeDelta": [50, 30]}}]})",
                       root);
    Frame();
    auto* a = list->Find("A")->GetComponent<RectTransform>();
    auto* b = list->Find("B")->GetComponent<RectTransform>();
    // The left padding of 10 leaves 200 - 10 = 190 for the width, and the centre is at 10 + 95 =
    // 105. Vertically the centre is 5 of top padding plus half of A's 20, so y is -15.
    EXPECT_EQ(a->sizeDelta, (Vector2{190, 20})) << "full width inside the padding";
    EXPECT_EQ(a->anchoredPosition, (Vector2{105, -15}));
    EXPECT_EQ(b->anchoredPosition.y, -29 - 15) << "below A and the spacing, by its centre";
    // Its anchors are still in the middle, so the group has not placed the child that ignores
    // layout.
    EXPECT_EQ(list->Find("Skip")->GetComponent<RectTransform>()->anchorMin, (Vector2{0.5f, 0.5f}));
    // Neither Skip nor the inactive C adds to the height, so the list shrinks from 300 to 59.
    EXPECT_FLOAT_EQ(list->GetComponent<RectTransform>()->sizeDelta.y, 5 + 20 + 4 + 30)
        << "fitted: B's own height counts, its wish only where height is controlled";

    Node* grid = Build(R"({"name": "Grid", "rect": {"sizeDelta": [230, 300]},
        "components": [{"type": "GridLayoutGroup", "fields": {"cellSize": [100, 50], "spacing": [10, 5]}}],
        "children": [{"name": "1", "rect": {}}, {"name": "2", "rect": {}}, {"name": "3", "rect": {}}]})",
                       root);
    Frame();
    auto* third = grid->Find("3")->GetComponent<RectTransform>();
    // Two cells and a gap need 210 of the 230 units, and a third would need 320. Row 2 begins at
    // 50 + 5 = 55, and half a cell more gives 80.
    EXPECT_EQ(third->anchoredPosition, (Vector2{50, -80})) << "two a row: the third starts row 2";
    EXPECT_EQ(grid->GetComponent<GridLayoutGroup>()->PreferredSize(), (Vector2{210, 105}));
}

}  // namespace
}  // namespace engine
