/*
 * Checks a Scrollbar on its own, a Scrollbar linked to a ScrollRect, and the hover and press
 * states of a Button. Scenes are built from JSON, then driven by setters or by pointer calls on
 * the current EventSystem, with a frame stepped before a pointer's effect is read. The expected
 * numbers follow from the layout: a handle of size s has 1 - s of the track left to travel, so
 * value v puts its start at v × (1 - s). LinkedScrollTest reuses the pointer helpers for a view
 * whose bar and content drive each other.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/SceneLoader.h"
#include "engine/io/Device.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"

#include "ControlsFixture.h"

namespace engine {
namespace {

// A bar is 200 × 20 in the middle (x 100..300, y 190..210) with its handle inside a sliding
// area that fills it.
class ScrollbarTest : public uitest::ControlsTest {
protected:
    // The handle has a zero sizeDelta, so its anchors alone decide its extent and the tests can
    // read the layout from them. The path in handleRect has to match the names of the children
    // built below it.
    Scrollbar* MakeBar(int direction, float size, float width = 200, float height = 20) {
        Node* n = Build(R"({"name": "Bar", "rect": {"sizeDelta": [)" + std::to_string(width) +
                            "," + std::to_string(height) + R"(]},
            "components": [{"type": "Image"}, {"type": "Scrollbar", "fields": {
              "handleRect": "Sliding Area/Handle", "direction": )" +
                            std::to_string(direction) + R"(, "size": )" + std::to_string(size) +
                            R"(}}],
            "children": [{"name": "Sliding Area", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
              "children": [{"name": "Handle", "rect": {"sizeDelta": [0, 0]}, "components": [{"type": "Image"}]}]}]})",
                        root);
        Frame();
        return n->GetComponent<Scrollbar>();
    }
    // The frame stepped here already counts as time with the pointer held, which matters to a test
    // that counts frames. The pointer stays down until Release.
    void Press(Vector2 p) {
        EventSystem::Current()->PointerDown(p);
        Frame();
    }
    void Release(Vector2 p) {
        EventSystem::Current()->PointerUp(p);
        Frame();
    }
    void MoveTo(Vector2 p) {
        EventSystem::Current()->PointerMove(p);
        Frame();
    }
};

TEST_F(ScrollbarTest, TheHandleIsLaidOutFromValueSizeAndDirection) {
    // Anchors are fractions of the sliding area. With value 0.5 and size 0.2 the handle starts at
    // 0.5 × 0.8 = 0.4 and ends at 0.6. Reversed directions mirror this: TopToBottom at 0.25 covers
    // 0.2..0.4 from the top, which is 0.6..0.8 from the bottom. At size 1 there is no room to
    // travel, so the value does not show.
    struct Case {
        int direction;
        float value, size;
        Vector2 anchorMin, anchorMax;
    };
    const Case cases[] = {
        {Scrollbar::LeftToRight, 0, 0.25f, {0, 0}, {0.25f, 1}},
        {Scrollbar::LeftToRight, 1, 0.25f, {0.75f, 0}, {1, 1}},
        {Scrollbar::LeftToRight, 0.5f, 0.2f, {0.4f, 0}, {0.6f, 1}},
        {Scrollbar::RightToLeft, 0, 0.25f, {0.75f, 0}, {1, 1}},
        {Scrollbar::RightToLeft, 1, 0.25f, {0, 0}, {0.25f, 1}},
        {Scrollbar::BottomToTop, 0.25f, 0.2f, {0, 0.2f}, {1, 0.4f}},
        {Scrollbar::TopToBottom, 0.25f, 0.2f, {0, 0.6f}, {1, 0.8f}},
        {Scrollbar::LeftToRight, 0.5f, 1, {0, 0}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction << " value " << c.value);
        Scrollbar* bar = MakeBar(c.direction, c.size);
        bar->SetValue(c.value);
        RectTransform* h = bar->GetHandleRect();
        ASSERT_NE(h, nullptr);
        EXPECT_NEAR(h->anchorMin.x, c.anchorMin.x, 1e-5);
        EXPECT_NEAR(h->anchorMin.y, c.anchorMin.y, 1e-5);
        EXPECT_NEAR(h->anchorMax.x, c.anchorMax.x, 1e-5);
        EXPECT_NEAR(h->anchorMax.y, c.anchorMax.y, 1e-5);
        // The next case builds its bar at the same place under the same root, so this one goes
        // first.
        Object::DestroyImmediate(bar->GetNode());
    }
}

TEST_F(ScrollbarTest, ValuesClampSnapToStepsAndAnnounceOnlyChanges) {
    Scrollbar* bar = MakeBar(Scrollbar::LeftToRight, 0.2f);
    std::vector<float> heard;
    bar->onValueChanged.AddListener([&](float v) { heard.push_back(v); });
    // Clamped to 1 and heard; the next call asks for the 1 it already has and is silent. Then -3
    // clamps to 0 and is heard.
    bar->SetValue(1.5f);
    bar->SetValue(1);
    bar->SetValue(-3);
    // Five steps allow 0, 0.25, 0.5, 0.75 and 1. The current 0 is already a step, so nothing is
    // announced. 0.3 snaps to 0.25 and is heard, 0.26 snaps to the same 0.25 and is not, and 0.9
    // snaps silently to 1.
    bar->SetNumberOfSteps(5);
    bar->SetValue(0.3f);
    bar->SetValue(0.26f);
    bar->SetValueWithoutNotify(0.9f);
    EXPECT_EQ(heard, (std::vector<float>{1, 0, 0.25f}));
    EXPECT_FLOAT_EQ(bar->GetValue(), 1);
    bar->SetSize(7);
    EXPECT_FLOAT_EQ(bar->GetSize(), 1);
}

TEST_F(ScrollbarTest, DraggingTheHandleFollowsThePointerAndTheTrackPagesTowardIt) {
    // Handle covers a quarter: 50 of the 150 units it can travel are the x range 100..150.
    Scrollbar* bar = MakeBar(Scrollbar::LeftToRight, 0.25f);
    Press({125, 200});  // the middle of the handle
    EXPECT_EQ(bar->CurrentState(), Selectable::Pressed);
    EXPECT_FLOAT_EQ(bar->GetValue(), 0) << "pressing the handle does not move it";
    MoveTo({140, 200});
    // The press was 25 units from the handle's start and the drag keeps that offset: (200 - 25 -
    // 100) / 150 = 0.5.
    MoveTo({200, 200});
    EXPECT_NEAR(bar->GetValue(), 0.5f, 1e-4) << "handle's middle at 200: start 175 of 100..250";
    MoveTo({400, 200});
    EXPECT_FLOAT_EQ(bar->GetValue(), 1);
    Release({400, 200});

    Object::DestroyImmediate(bar->GetNode());

    Scrollbar* back = MakeBar(Scrollbar::RightToLeft, 0.25f);
    back->SetValue(0);  // the handle at the right end, x 250..300
    // Values grow to the left on this bar, so a press left of the handle adds the size, 0.25. The
    // handle's left edge goes from 250 to 250 - 0.25 × 150 = 212.5.
    Press({120, 200});
    EXPECT_FLOAT_EQ(back->GetValue(), 0.25f) << "a press on the track moves one handle's size";
    Release({120, 200});
    Press({240, 200});  // the handle is now at x 212.5..262.5
    EXPECT_FLOAT_EQ(back->GetValue(), 0.25f) << "a press on the handle does not page";
    Release({240, 200});
    Press({295, 200});
    Release({295, 200});
    EXPECT_FLOAT_EQ(back->GetValue(), 0) << "paging back towards the start";

    back->SetInteractable(false);
    Press({120, 200});
    EXPECT_FLOAT_EQ(back->GetValue(), 0) << "a bar that is not interactable stays";
    Release({120, 200});
}

TEST_F(ScrollbarTest, HoldingOnTheTrackPagesOnUntilTheHandleReachesThePointer) {
    Scrollbar* bar = MakeBar(Scrollbar::LeftToRight, 0.1f);  // the handle at x 100..120
    // The calls add up: counting the frame in Press, the checks fall after 10, 15 and 18 frames.
    auto heldFor = [&](int frames) {
        for (int i = 0; i < frames; ++i) Frame();
        return bar->GetValue();
    };
    Press({290, 200});
    EXPECT_NEAR(bar->GetValue(), 0.1f, 1e-5);
    EXPECT_NEAR(heldFor(9), 0.1f, 1e-5) << "0.3 s: a pause before it repeats";
    EXPECT_NEAR(heldFor(5), 0.2f, 1e-5) << "0.47 s";
    EXPECT_NEAR(heldFor(3), 0.3f, 1e-5) << "0.57 s";
    // A page moves the 20-wide handle by 0.1 of its 180 units of travel. At 0.9 it spans x
    // 262..282, still short of 290; at 1 it spans 280..300 and covers the pointer.
    EXPECT_FLOAT_EQ(heldFor(60), 1) << "the handle reached the pointer and stays";
    Release({290, 200});

    bar->SetValue(0.5f);  // the handle at x 190..210
    Press({120, 200});
    Release({120, 200});
    // After one page the handle spans x 172..192, still away from 120, so it is the release that
    // stops the paging and not the handle's position.
    EXPECT_NEAR(heldFor(30), 0.4f, 1e-5) << "released: one page only";
}

// A view 200 × 100 over content 200 × 400, with a vertical bar on its right edge.
class LinkedScrollTest : public ScrollbarTest {
protected:
    void SetUp() override {
        ScrollbarTest::SetUp();
        // The content's anchors and pivot sit on the view's top edge, so anchoredPosition.y is the
        // distance scrolled: 0 at the top, 400 - 100 = 300 at the bottom. The bar's value runs the
        // other way, with 1 at the top.
        view = Build(R"({"name": "View", "rect": {"sizeDelta": [200, 100]},
            "components": [{"type": "Image"}, {"type": "ScrollRect", "fields": {
              "content": "Content", "horizontal": false, "movementType": 2, "inertia": false,
              "scrollSensitivity": 30, "verticalScrollbar": "Bar",
              "verticalScrollbarVisibility": 1}}],
            "children": [
              {"name": "Content", "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 400]}},
              {"name": "Bar", "rect": {"anchorMin": [1, 0], "anchorMax": [1, 1], "pivot": [1, 0.5], "sizeDelta": [20, 0]},
               "components": [{"type": "Image"}, {"type": "Scrollbar", "fields": {
                 "handleRect": "Area/Handle", "direction": 2}}],
               "children": [{"name": "Area", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                 "children": [{"name": "Handle", "rect": {"sizeDelta": [0, 0]}, "components": [{"type": "Image"}]}]}]}]})",
                     root);
        scroll = view->GetComponent<ScrollRect>();
        content = view->Find("Content")->GetComponent<RectTransform>();
        bar = view->Find("Bar")->GetComponent<Scrollbar>();
        // The first test reads the bar's size and value without stepping again, so the link
        // between view and bar has to settle here.
        Frame();
        Frame();
    }
    Node* view = nullptr;
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    Scrollbar* bar = nullptr;
};

TEST_F(LinkedScrollTest, TheBarShowsThePositionAndMovingItScrolls) {
    ASSERT_EQ(scroll->GetVerticalScrollbar(), bar);
    EXPECT_FLOAT_EQ(bar->GetSize(), 0.25f) << "a quarter of the content is in view";
    EXPECT_FLOAT_EQ(bar->GetValue(), 1) << "the content starts at its top";

    scroll->SetVerticalNormalizedPosition(0.5f);
    Frame();
    EXPECT_NEAR(bar->GetValue(), 0.5f, 1e-4);

    // The content has to move before any frame is stepped. The frame after that gives the view its
    // turn to update the bar, and both must keep their positions.
    bar->SetValue(0);
    EXPECT_NEAR(content->anchoredPosition.y, 300, 1e-3) << "the bottom of the content in view";
    Frame();
    EXPECT_NEAR(bar->GetValue(), 0, 1e-4);
    EXPECT_NEAR(content->anchoredPosition.y, 300, 1e-3) << "no tug of war between the two";

    // Dragging the bar's handle (x 290..300 at the right edge; the view spans y 150..250).
    bar->SetValue(1);
    Frame();
    // At value 1 the handle is 25 tall and spans y 225..250, so 240 grabs it and not the track.
    // Dragging down 50 of the 75 units of travel gives about 1 - 50 / 75 = 0.33.
    Press({295, 240});
    MoveTo({295, 220});
    MoveTo({295, 190});
    EXPECT_NEAR(scroll->GetVerticalNormalizedPosition(), bar->GetValue(), 1e-4);
    EXPECT_LT(bar->GetValue(), 0.6f);
    Release({295, 190});
}

TEST_F(LinkedScrollTest, TheWheelScrollsTheViewUnderThePointerAndAnAutoHiddenBarFollowsTheContent) {
    auto* es = EventSystem::Current();
    es->PointerScroll({150, 200}, {0, -2});  // towards the user: further down the content
    Frame();
    EXPECT_NEAR(content->anchoredPosition.y, 60, 1e-3) << "two notches of 30 units";
    es->PointerScroll({150, 200}, {0, 1});
    Frame();
    EXPECT_NEAR(content->anchoredPosition.y, 30, 1e-3);
    // Five notches ask for 150 units when only 30 are left, so the position stops at 0 instead of
    // reaching -120.
    es->PointerScroll({150, 200}, {0, 5});
    Frame();
    EXPECT_NEAR(content->anchoredPosition.y, 0, 1e-3) << "a clamped view stops at the top";
    // The point lies outside the view, x 100..300 and y 150..250. The wheel turns down because the
    // content is at its top: if the view did react, the position would become 90.
    es->PointerScroll({20, 20}, {0, -3});
    Frame();
    EXPECT_NEAR(content->anchoredPosition.y, 0, 1e-3) << "the wheel over nothing scrolls nothing";

    EXPECT_TRUE(bar->GetNode()->GetActiveSelf());
    // 80 is less than the view's height of 100. Growing to 500 brings the bar back at size 100 /
    // 500 = 0.2, so the view has to go on updating the bar while its node is inactive.
    content->sizeDelta.y = 80;
    Frame();
    EXPECT_FALSE(bar->GetNode()->GetActiveSelf()) << "all the content fits: the bar hides";
    content->sizeDelta.y = 500;
    Frame();
    EXPECT_TRUE(bar->GetNode()->GetActiveSelf());
    EXPECT_FLOAT_EQ(bar->GetSize(), 0.2f);
}

TEST_F(ScrollbarTest, HoverHighlightsUntilThePointerLeavesAndPressedAndDisabledWin) {
    Node* node = Build(R"({"name": "B", "rect": {"sizeDelta": [100, 40]},
        "components": [{"type": "Image"}, {"type": "Button"}],
        "children": [{"name": "Icon", "rect": {"sizeDelta": [20, 20]}, "components": [{"type": "Image"}]}]})",
                       root);
    auto* button = node->GetComponent<Button>();
    Frame();
    struct Step {
        const char* what;
        int action;  // 0 move, 1 press, 2 release, 3 leave the screen
        Vector2 at;
        Selectable::State state;
    };
    // The steps share one button and one pointer, so their order matters. The button spans x
    // 150..250 and its icon 190..210, so 170 hits the button itself and 200 the child. Dragging
    // off keeps the press, which is why coming back gives Pressed and not Highlighted.
    const Step steps[] = {
        {"far away", 0, {10, 10}, Selectable::Normal},
        {"over it", 0, {170, 200}, Selectable::Highlighted},
        {"over its child", 0, {200, 200}, Selectable::Highlighted},
        {"pressed", 1, {200, 200}, Selectable::Pressed},
        {"held, dragged off", 0, {10, 10}, Selectable::Normal},
        {"held, back over it", 0, {200, 200}, Selectable::Pressed},
        {"released", 2, {200, 200}, Selectable::Highlighted},
        {"off it", 0, {10, 200}, Selectable::Normal},
        {"back", 0, {200, 200}, Selectable::Highlighted},
        {"mouse left the window", 3, {}, Selectable::Normal},
    };
    auto* es = EventSystem::Current();
    for (const Step& s : steps) {
        if (s.action == 0) es->PointerMove(s.at);
        if (s.action == 1) es->PointerDown(s.at);
        if (s.action == 2) es->PointerUp(s.at);
        if (s.action == 3) es->PointerLeave();
        Frame();
        EXPECT_EQ(button->CurrentState(), s.state) << s.what;
    }
    // The last step took the pointer off the screen, so it is brought back over the button before
    // the disabled state is tried.
    es->PointerMove({200, 200});
    button->SetInteractable(false);
    Frame();
    EXPECT_EQ(button->CurrentState(), Selectable::Disabled);
    es->PointerDown({200, 200});
    Frame();
    EXPECT_EQ(button->CurrentState(), Selectable::Disabled) << "disabled wins over pressed";
    es->PointerUp({200, 200});
    button->SetInteractable(true);
    Frame();
    EXPECT_EQ(button->CurrentState(), Selectable::Highlighted);
    EXPECT_FLOAT_EQ(node->GetComponent<Image>()->tint.r, 0.96f);
}

}  // namespace
}  // namespace engine
