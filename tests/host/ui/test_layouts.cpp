#include <gtest/gtest.h>

#include <cmath>

#include "UiTestSupport.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "host/ui/UILayoutHorizontal.h"
#include "host/ui/UILayoutHorizontalTiled.h"
#include "host/ui/UILayoutVertical.h"
#include "host/ui/UILayoutVerticalTiled.h"

namespace {

using engine::RectTransform;
using engine::Vector2;
using host::UILayout;

// A scroll view whose own rectangle is the viewport, holding the layout's content node.
class LayoutTest : public ::testing::Test {
protected:
    template <class L>
    L* MakeList(Vector2 viewport, int count, bool withTemplate = true) {
        engine::Node* scroll = world.Build(R"({"name": "Scroll", "position": [360, 640, 0],
            "rect": {"sizeDelta": [)" + std::to_string(viewport.x) +
                                           "," + std::to_string(viewport.y) +
                                           R"(]}, "components": [{"type": "ScrollRect"}],
            "children": [{"name": "Content", "rect": {"sizeDelta": [)" +
                                           std::to_string(viewport.x) + R"(, 0]}}]})");
        scrollRect = scroll->GetComponent<engine::ScrollRect>();
        content = scroll->Find("Content")->GetComponent<RectTransform>();
        L* layout = content->GetNode()->AddComponent<L>();
        layout->onUpdate = updates;
        layout->onCreate = creates;
        if (withTemplate)
            layout->SetItemRenderer(engine::Template::Parse(
                R"({"name": "Item", "rect": {"sizeDelta": [100, 100]}})", "item"));
        layout->SetDataCount(count);
        return layout;
    }
    // The 1-based indices onUpdate saw, in call order.
    std::vector<int> Bound() const {
        std::vector<int> out;
        for (const auto& c : updates->calls) out.push_back(static_cast<int>(c[1].AsInteger()));
        return out;
    }
    Vector2 Pos(UILayout* l, int i) const { return l->Children()[i]->anchoredPosition; }
    bool Active(UILayout* l, int i) const { return l->Children()[i]->GetNode()->GetActiveSelf(); }

    uitest::UiWorld world;
    std::shared_ptr<uitest::Recorder> updates = uitest::MakeRecorder();
    std::shared_ptr<uitest::Recorder> creates = uitest::MakeRecorder();
    engine::ScrollRect* scrollRect = nullptr;
    RectTransform* content = nullptr;
};

TEST_F(LayoutTest, VerticalListBuildsItsPoolAndWrapsOnScroll) {
    auto* list = MakeList<host::UILayoutVertical>({720, 500}, 20);
    EXPECT_TRUE(creates->calls.empty()) << "nothing happens before the start";
    world.Frames(1);
    ASSERT_EQ(list->Children().size(), 6u);
    EXPECT_EQ(creates->Count(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Pos(list, i), (Vector2{0, -100.0f * i})) << i;
    EXPECT_EQ(Bound(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_FLOAT_EQ(content->GetSize().y, 2000);
    EXPECT_FALSE(scrollRect->horizontal);

    updates->calls.clear();
    content->anchoredPosition.y = 150;
    world.Frames(1);
    EXPECT_EQ(Pos(list, 0), (Vector2{0, -600}));
    EXPECT_EQ(Bound(), (std::vector<int>{7})) << "only the renderer that moved is rebound";
    EXPECT_EQ(Pos(list, 1), (Vector2{0, -100}));
}

TEST_F(LayoutTest, FewerEntriesThanRenderers) {
    auto* list = MakeList<host::UILayoutVertical>({720, 500}, 3);
    world.Frames(1);
    ASSERT_EQ(list->Children().size(), 6u) << "the pool depends on the viewport, not on N";
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Active(list, i), i < 3) << i;
    EXPECT_FLOAT_EQ(content->GetSize().y, 300);
    EXPECT_EQ(Bound(), (std::vector<int>{1, 2, 3}));
}

TEST_F(LayoutTest, EmptyDataSizesTheContentToItsMargins) {
    auto* list = MakeList<host::UILayoutVertical>({720, 500}, 10);
    list->padding = {5, 5, 12, 8};
    list->spacing = 4;
    world.Frames(1);
    updates->calls.clear();
    list->SetDataCount(0);
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(Active(list, i));
    EXPECT_FLOAT_EQ(content->GetSize().y, 12 + 8 - 4);
    EXPECT_TRUE(updates->calls.empty());
}

TEST_F(LayoutTest, CellsWithoutRoomAreRefused) {
    auto* list = MakeList<host::UILayoutVertical>({720, 500}, 10);
    list->cellHeight = 0;
    list->spacing = 0;
    try {
        list->Refresh();
        FAIL() << "a step of 0 went through";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("the cell size plus the spacing is 0"),
                  std::string::npos)
            << e.what();
    }
}

TEST_F(LayoutTest, VerticalGridPlacesRowsLeftToRight) {
    auto* grid = MakeList<host::UILayoutVerticalTiled>({720, 500}, 7);
    world.Frames(1);
    ASSERT_EQ(grid->Children().size(), 12u);
    EXPECT_FLOAT_EQ(content->GetSize().y, 400);
    EXPECT_EQ(Pos(grid, 5), (Vector2{100, -200}));
    EXPECT_EQ(Bound()[5], 6);
    EXPECT_EQ(Bound().size(), 7u) << "renderers beyond N bind nothing";
}

TEST_F(LayoutTest, HorizontalGridFillsColumnsTopToBottom) {
    auto* grid = MakeList<host::UILayoutHorizontalTiled>({500, 720}, 9);
    grid->padding = {7, 0, 3, 0};
    world.Frames(1);
    EXPECT_EQ(Pos(grid, 1), (Vector2{7, -103}));
    EXPECT_EQ(Pos(grid, 2), (Vector2{107, -3}));
    EXPECT_EQ(grid->Children().size(), 12u);
}

TEST_F(LayoutTest, HorizontalListWrapsRightwardRenderers) {
    auto* row = MakeList<host::UILayoutHorizontal>({500, 200}, 20);
    world.Frames(1);
    ASSERT_EQ(row->Children().size(), 6u);
    EXPECT_FLOAT_EQ(content->GetSize().x, 2000);
    EXPECT_FALSE(scrollRect->vertical);
    updates->calls.clear();
    content->anchoredPosition.x = -150;
    world.Frames(1);
    EXPECT_EQ(Pos(row, 0), (Vector2{600, 0}));
    EXPECT_EQ(Bound(), (std::vector<int>{7}));
}

TEST_F(LayoutTest, RefreshAfterShrinkingMovesOverhangingRenderersBack) {
    auto* list = MakeList<host::UILayoutVertical>({720, 500}, 20);
    world.Frames(1);
    content->anchoredPosition.y = 450;  // entries 5..10 on show
    world.Frames(1);
    updates->calls.clear();
    list->SetDataCountOnly(5);
    list->Refresh();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Active(list, i), i < 5) << i;
    // Renderers 0..3 sat at entries 7..10 and jump back by the pool's span, 600 units.
    EXPECT_EQ(Pos(list, 0), (Vector2{0, 0}));
    EXPECT_EQ(Pos(list, 4), (Vector2{0, -400}));
    EXPECT_EQ(Bound(), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(LayoutTest, ScrollingCreatesNoNodesAndBindsEachEntryOnce) {
    MakeList<host::UILayoutVertical>({720, 500}, 1000);
    world.Frames(1);
    size_t children = content->GetNode()->GetChildCount();
    updates->calls.clear();
    for (int step = 1; step <= 100; ++step) {
        content->anchoredPosition.y = 37.0f * step;
        world.Frames(1);
    }
    EXPECT_EQ(content->GetNode()->GetChildCount(), children);
    EXPECT_EQ(creates->Count(), 6u);
    std::vector<int> bound = Bound();
    // 3700 units down: entries 7 up to the last one touching the window's lower edge.
    ASSERT_FALSE(bound.empty());
    for (size_t i = 0; i < bound.size(); ++i) EXPECT_EQ(bound[i], static_cast<int>(7 + i));
}

TEST_F(LayoutTest, MarksBeforeTheStartApplyOnceInOrder) {
    auto* list = MakeList<host::UILayoutVertical>({720, 500}, 4, false);
    list->SetItemRendererValue(engine::Value());
    world.Frames(1);
    EXPECT_TRUE(list->Children().empty()) << "no template: no renderers";
    EXPECT_FLOAT_EQ(content->GetSize().y, 400);
    list->SetItemRenderer(engine::Template::Parse(R"({"name": "I", "rect": {}})", "i"));
    EXPECT_EQ(list->Children().size(), 6u) << "after the start a template change rebuilds at once";
    EXPECT_EQ(creates->Count(), 6u);
}

}  // namespace
