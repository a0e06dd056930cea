/*
 * Checks how layout sizes are worked out and handed down: which source on a node answers, how
 * rows, columns and grids place their children, and how fitters, wrapped text and Lua scripts take
 * part. The fixture builds small trees, by hand or from JSON, and a test lays them out through
 * SetLayout, an engine step or a script. Results are mostly read back through TopLeft and
 * sizeDelta, so expected positions count from the group's top-left corner with y growing
 * downwards. The table tests destroy one case's tree before building the next in the same engine.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/SceneLoader.h"
#include "engine/lua/LuaBinder.h"
#include "engine/lua/LuaFunction.h"
#include "engine/lua/LuaState.h"
#include "engine/lua/LuaTestSupport.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

// A child's wishes on the axis under test; -1 is no wish.
struct Wishes {
    // Zero differs from -1: {0, 100, 1} asks for a minimum of 0, while {-1, 100} leaves both the
    // minimum and the flexible weight unasked.
    float min = -1, preferred = -1, flexible = -1;
};

// Where a child's top-left corner sits (right of and below the group's top-left corner) and
// its size, read back from what the group set.
Vector2 TopLeft(const RectTransform& r) {
    // The pivot offset is scaled because a scaled child reaches further from its pivot than
    // sizeDelta says. With a height of 100, a centred pivot, a scale of 2 and an anchored y of
    // -100, the top is at 100 - 100 * 0.5 * 2 = 0. The sign of y is turned because
    // anchoredPosition grows upwards. The result is only relative to the group's corner if the
    // child is anchored there.
    Vector3 s = r.GetNode()->localScale;
    return {r.anchoredPosition.x - r.sizeDelta.x * r.pivot.x * s.x,
            -r.anchoredPosition.y - r.sizeDelta.y * (1 - r.pivot.y) * s.y};
}

// Each test gets a fresh fixture and so its own engine; the helpers put their nodes into it, and
// trees left at the end of a test go no further than that test.
class LayoutTest : public ::testing::Test {
protected:
    // The tree is built without a parent, so the outermost rect in the JSON is a root whose size
    // comes from its sizeDelta alone. Malformed JSON throws out of parse and fails the test.
    Node* Build(const std::string& text) {
        return SceneLoader::BuildNode(nlohmann::json::parse(text), nullptr, engine, "test");
    }
    // A parentless node whose sizeDelta is its whole size; the caller adds the layout group under
    // test.
    Node* Group(Vector2 size) {
        Node* n = Node::Create("Group", nullptr, &engine);
        n->AddComponent<RectTransform>()->sizeDelta = size;
        return n;
    }
    // The wishes go to one axis only, 0 for width and 1 for height, and the other axis keeps the
    // LayoutElement's defaults. The child's own size counts where the group does not control that
    // axis, so tests choose values that differ from the wishes.
    RectTransform* Child(Node* parent, Vector2 own, Wishes w, int axis) {
        Node* n = Node::Create("Child", parent, &engine);
        auto* r = n->AddComponent<RectTransform>();
        r->sizeDelta = own;
        auto* e = n->AddComponent<LayoutElement>();
        (axis == 0 ? e->minWidth : e->minHeight) = w.min;
        (axis == 0 ? e->preferredWidth : e->preferredHeight) = w.preferred;
        (axis == 0 ? e->flexibleWidth : e->flexibleHeight) = w.flexible;
        return r;
    }
    Engine engine;
};

// Which of a node's layout sources answers: the highest priority, then the largest wish.
TEST_F(LayoutTest, ANodesSizesComeFromItsStrongestLayoutSource) {
    // Four bytes for each of the 64 × 32 pixels. Width and height differ, so an answer for the
    // wrong axis would show.
    auto texture = std::make_shared<Texture2D>(64, 32, std::vector<uint8_t>(64 * 32 * 4, 255));
    struct Element {
        bool present = false, enabled = true;
        float min = -1, preferred = -1, flexible = -1;
        int priority = 1;
    };
    // Only the width is compared; its three numbers are minimum, preferred and flexible.
    struct Case {
        const char* name;
        bool image;
        Element element;
        LayoutSizes width;
    };
    // Priority is settled separately for each of the three sizes, and -1 passes the question on.
    // With {5, -1, 2} on the element, the minimum 5 and flexible 2 are its own while the preferred
    // 64 falls through to the image. In the case with priority 0 the two sources tie, so 64 beats
    // 10. A preferred 50 under a minimum of 80 is raised to 80.
    const Case cases[] = {
        {"no source asks for nothing", false, {}, {0, 0, 0}},
        {"an image asks for its sprite's size", true, {}, {0, 64, 0}},
        {"an element outranks the image, even when smaller", true, {true, true, -1, 10}, {0, 10, 0}},
        {"at the image's priority the larger wish wins", true, {true, true, -1, 10, -1, 0},
         {0, 64, 0}},
        {"the element's other sizes still come from the image", true, {true, true, 5, -1, 2},
         {5, 64, 2}},
        {"preferred is never below the minimum", false, {true, true, 80, 50}, {80, 80, 0}},
        {"a disabled element counts for nothing", true, {true, false, 90, 90, 9}, {0, 64, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The node's own size of 7 matches no expected number, so an answer taken from the
        // rectangle instead of a layout source would fail.
        Node* n = Group({7, 7});
        if (c.image)
            n->AddComponent<Image>()->SetSprite(std::make_shared<Sprite>(texture, Rect{0, 0, 64, 32}));
        if (c.element.present) {
            auto* e = n->AddComponent<LayoutElement>();
            // A disabled element keeps its numbers, here 90, 90 and 9, and must still be passed
            // over.
            e->SetEnabled(c.element.enabled);
            e->minWidth = c.element.min;
            e->preferredWidth = c.element.preferred;
            e->flexibleWidth = c.element.flexible;
            e->layoutPriority = c.element.priority;
        }
        LayoutSizes s = LayoutUtility::GetSizes(*n->GetComponent<RectTransform>(), 0);
        EXPECT_FLOAT_EQ(s.min, c.width.min);
        EXPECT_FLOAT_EQ(s.preferred, c.width.preferred);
        EXPECT_FLOAT_EQ(s.flexible, c.width.flexible);
        // Taken down before the next case, so that nodes do not pile up in the engine the cases
        // share.
        Object::DestroyImmediate(n);
    }
}

// Along a row: minimums first, then towards the preferred sizes together, then the surplus by
// flexible weight; alignment only where nothing is flexible.
TEST_F(LayoutTest, RowsShareTheirWidthByMinimumPreferredAndFlexibleSizes) {
    // lefts and widths are listed in child order, not in order along the row, which is why the
    // reversed case has its lefts as {250, 0}.
    struct Case {
        const char* name;
        float width;
        std::vector<Wishes> children;
        float spacing = 0;
        int alignment = 0;
        bool control = true, expand = false, reverse = false;
        std::vector<float> lefts, widths;
    };
    // Half way: minimums 50 + 50, preferred 150 + 50, width 150, so each gets half of its own gap:
    // 100 and 50. Surplus: 400 - 200 = 200 split 1 to 3 gives 150 and 250. Centred: the block is
    // 100 + 10 + 100 = 210, so it starts at 190 / 2 = 95, or at 190 when right-aligned. Expansion
    // without control: own widths 50 and 100 leave 250, so the cells are 175 and 225 wide, and the
    // children sit at 125 / 2 = 62.5 and 175 + 125 / 2 = 237.5.
    const Case cases[] = {
        {"too narrow for the minimums: every child at its minimum, overflowing", 100,
         {{50, 100}, {50, 100}}, 10, 0, true, false, false, {0, 60}, {50, 50}},
        {"half way from minimum to preferred", 150, {{50, 150}, {50, 50}}, 0, 0, true, false, false,
         {0, 100}, {100, 50}},
        {"surplus by flexible weight", 400, {{0, 100, 1}, {-1, 100, 3}}, 0, 0, true, false, false,
         {0, 150}, {150, 250}},
        {"reversed: the last child comes first", 400, {{0, 100, 1}, {-1, 100, 3}}, 0, 0, true,
         false, true, {250, 0}, {150, 250}},
        {"nothing flexible: centred block", 400, {{-1, 100}, {-1, 100}}, 10, 1, true, false, false,
         {95, 205}, {100, 100}},
        {"nothing flexible: right-aligned block", 400, {{-1, 100}, {-1, 100}}, 10, 8, true, false,
         false, {190, 300}, {100, 100}},
        {"forced expansion is a weight of one", 400, {{-1, 100}, {-1, 200}}, 0, 0, true, true,
         false, {0, 150}, {150, 250}},
        {"forced expansion without control: own widths, centred in their cells", 400,
         {{-1, -1}, {-1, -1}}, 0, 1, false, true, false, {62.5f, 237.5f}, {50, 100}},
        {"without control nothing changes size", 400, {{0, 300, 1}, {0, 300, 1}}, 5, 0, false,
         false, false, {0, 55}, {50, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* g = Group({c.width, 100});
        auto* group = g->AddComponent<HorizontalLayoutGroup>();
        group->spacing = c.spacing;
        group->childAlignment = c.alignment;
        group->childControlWidth = c.control;
        group->childForceExpandWidth = c.expand;
        group->reverseArrangement = c.reverse;
        std::vector<RectTransform*> kids;
        // Own widths are 50 for the first child, 100 for the second. The cases without control
        // expect exactly these widths back.
        float own = 50;
        for (const Wishes& w : c.children) kids.push_back(Child(g, {own, 20}, w, 0)), own += 50;
        // Lays out at once, with no engine step, so the rectangles can be read on the next lines.
        group->SetLayout();
        for (size_t i = 0; i < kids.size(); ++i) {
            EXPECT_FLOAT_EQ(TopLeft(*kids[i]).x, c.lefts[i]) << "child " << i;
            EXPECT_FLOAT_EQ(kids[i]->sizeDelta.x, c.widths[i]) << "child " << i;
        }
        Object::DestroyImmediate(g);
    }
}

// Across a row: the inner height, clamped between a child's minimum and (flexible: the whole
// rectangle, else its preferred height), aligned in what is left.
TEST_F(LayoutTest, RowsFitEachChildAcrossBetweenItsMinimumAndPreferredHeight) {
    struct Case {
        const char* name;
        Wishes child;
        int alignment;
        bool control;
        float top, height;
    };
    // The group is 100 high with 10 of top padding, which leaves 90. At the bottom a height of 50
    // starts at 100 - 50 = 50. A minimum of 120 wins over both the preferred 50 and the room, and
    // stays at the top padding. The uncontrolled child keeps its 30 and is centred within the 90:
    // 10 + 60 / 2 = 40.
    const Case cases[] = {
        {"preferred height at the top", {20, 50}, 0, true, 10, 50},
        {"preferred height at the bottom", {20, 50}, 6, true, 50, 50},
        {"flexible: the whole inner height", {0, 50, 1}, 4, true, 10, 90},
        {"a minimum above the room overflows", {120, 50}, 0, true, 10, 120},
        {"uncontrolled: own height, centred", {0, 80, 1}, 3, false, 40, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* g = Group({300, 100});
        auto* group = g->AddComponent<HorizontalLayoutGroup>();
        // Padding on one side only, so centring in the inner height (40) and in the full height
        // (35) give different answers.
        group->padding.top = 10;
        group->childAlignment = c.alignment;
        group->childControlHeight = c.control;
        RectTransform* kid = Child(g, {40, 30}, c.child, 1);
        group->SetLayout();
        EXPECT_FLOAT_EQ(TopLeft(*kid).y, c.top);
        EXPECT_FLOAT_EQ(kid->sizeDelta.y, c.height);
        Object::DestroyImmediate(g);
    }
}

// The first child prefers 100 and is scaled by 2 in y, so it takes 200 of the column. The next one
// starts at 200 + 10 = 210, and the column prefers 200 + 10 + 50 = 260, well within its 400.
TEST_F(LayoutTest, ScaledChildrenTakeTheirScaledRoomInAColumn) {
    Node* g = Group({100, 400});
    auto* group = g->AddComponent<VerticalLayoutGroup>();
    // childScaleHeight makes the column count a child's height times its scale; without it the
    // second child would start at 110, under the drawn first one.
    group->childControlHeight = group->childScaleHeight = true;
    group->spacing = 10;
    RectTransform* big = Child(g, {40, 30}, {-1, 100}, 1);
    big->GetNode()->localScale = {1, 2, 1};
    RectTransform* next = Child(g, {40, 30}, {-1, 50}, 1);
    group->SetLayout();
    EXPECT_FLOAT_EQ(big->sizeDelta.y, 100) << "its own size is unscaled";
    EXPECT_FLOAT_EQ(TopLeft(*next).y, 210);
    EXPECT_FLOAT_EQ(group->GetPreferredHeight(), 260);
}

// A column of rows: the rows report what their children need, a LayoutElement on a row
// outranks its group, and the fitter sizes the column to its preferred size before the column
// places the rows.
TEST_F(LayoutTest, NestedGroupsReportTheirSizesUpwardsAndAFitterTakesThem) {
    // Widths: Row1 prefers 30 + 2 + 40 = 72 and Row2 prefers 100, so the column prefers 100 + 10
    // of padding = 110. Its minimum is Row1's spacing plus padding, 2 + 10 = 12. Heights: Row1
    // needs b's minimum of 20 and Row2 has no minimum, so the least is 20 + 4 + 10 = 34, and the
    // preferred height is 20 + 4 + 50 + 10 = 84.
    Node* column = Build(R"({"name": "Column", "rect": {"sizeDelta": [10, 10]},
      "components": [
        {"type": "VerticalLayoutGroup", "fields": {"padding": [5, 5, 5, 5], "spacing": 4,
          "childControlWidth": true, "childControlHeight": true}},
        {"type": "ContentSizeFitter", "fields": {"horizontalFit": 2, "verticalFit": 2}}],
      "children": [
        {"name": "Row1", "rect": {},
         "components": [{"type": "HorizontalLayoutGroup", "fields": {"spacing": 2,
           "childControlWidth": true, "childControlHeight": true}}],
         "children": [
           {"name": "a", "rect": {}, "components": [{"type": "LayoutElement",
             "fields": {"preferredWidth": 30, "preferredHeight": 10}}]},
           {"name": "b", "rect": {}, "components": [{"type": "LayoutElement",
             "fields": {"preferredWidth": 40, "minHeight": 20}}]}]},
        {"name": "Row2", "rect": {},
         "components": [{"type": "HorizontalLayoutGroup", "fields": {
             "childControlWidth": true, "childControlHeight": true}},
           {"type": "LayoutElement", "fields": {"preferredHeight": 50, "flexibleWidth": 1}}],
         "children": [
           {"name": "c", "rect": {}, "components": [{"type": "LayoutElement",
             "fields": {"preferredWidth": 100, "preferredHeight": 10}}]}]}]})");
    // An empty path finds the column itself, which rect("") below relies on.
    auto rect = [&](const char* path) { return column->Find(path)->GetComponent<RectTransform>(); };
    auto* group = column->GetComponent<VerticalLayoutGroup>();
    // These sizes are asked for before any step, so the groups must work them out from their
    // children on demand.
    EXPECT_FLOAT_EQ(group->GetMinWidth(), 12);
    EXPECT_FLOAT_EQ(group->GetPreferredWidth(), 110);
    EXPECT_FLOAT_EQ(group->GetFlexibleWidth(), 1);
    EXPECT_FLOAT_EQ(group->GetMinHeight(), 34);
    EXPECT_FLOAT_EQ(group->GetPreferredHeight(), 84) << "Row2's element outranks its group's 10";

    // The step must run the fitter as well as the groups: the column starts at 10 × 10, and the
    // rows are only right if they are placed after it has grown.
    engine.Step(1.0f / 30);
    EXPECT_EQ(rect("")->sizeDelta, (Vector2{110, 84}));
    struct Expect {
        const char* path;
        Vector2 topLeft, size;
    };
    // Positions are relative to the direct parent. Row2 starts at 5 + 20 + 4 = 29, and b starts at
    // 30 + 2 = 32 inside Row1. In the taller Row2, c keeps its preferred 10 because it is not
    // flexible.
    const Expect expected[] = {
        {"Row1", {5, 5}, {72, 20}},   // not flexible: no wider than it prefers
        {"Row2", {5, 29}, {100, 50}}, // flexible: the whole inner width
        {"Row1/a", {0, 0}, {30, 10}}, {"Row1/b", {32, 0}, {40, 20}}, {"Row2/c", {0, 0}, {100, 10}},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.path);
        EXPECT_EQ(TopLeft(*rect(e.path)), e.topLeft);
        EXPECT_EQ(rect(e.path)->sizeDelta, e.size);
    }
}

TEST_F(LayoutTest, GridsFillFromTheirCornerAlongTheirAxisUnderTheirConstraint) {
    using G = GridLayoutGroup;
    // cells may list fewer than five corners; the check stops at the end of the list, so the short
    // cases test only their first children.
    struct Case {
        const char* name;
        int corner, axis, constraint, alignment;
        std::vector<Vector2> cells;  // top-left corners of the five children
    };
    // With cells of 100 × 50 and gaps of 10 × 5, three columns take 320 of the 400 and a fourth
    // would need 430; two rows take 105 of the 150 and a third would need 160. The centred block
    // therefore starts at 80 / 2 = 40 and 45 / 2 = 22.5. Aligned to the lower right it starts at
    // (80, 45), and filling from its lower right corner puts the first child at (80 + 220, 45 +
    // 55) = (300, 100).
    const Case cases[] = {
        {"rows from the upper left, three fit a row", G::UpperLeft, 0, G::Flexible, 0,
         {{0, 0}, {110, 0}, {220, 0}, {0, 55}, {110, 55}}},
        {"from the upper right", G::UpperRight, 0, G::Flexible, 0,
         {{220, 0}, {110, 0}, {0, 0}, {220, 55}, {110, 55}}},
        {"from the lower left", G::LowerLeft, 0, G::Flexible, 0,
         {{0, 55}, {110, 55}, {220, 55}, {0, 0}, {110, 0}}},
        {"from the lower right", G::LowerRight, 0, G::Flexible, 0,
         {{220, 55}, {110, 55}, {0, 55}, {220, 0}, {110, 0}}},
        {"columns first: two fit a column", G::UpperLeft, 1, G::Flexible, 0,
         {{0, 0}, {0, 55}, {110, 0}, {110, 55}, {220, 0}}},
        {"two fixed columns", G::UpperLeft, 0, G::FixedColumnCount, 0,
         {{0, 0}, {110, 0}, {0, 55}, {110, 55}, {0, 110}}},
        {"two fixed rows, filled by rows", G::UpperLeft, 0, G::FixedRowCount, 0,
         {{0, 0}, {110, 0}, {220, 0}, {0, 55}, {110, 55}}},
        {"two fixed columns, filled by columns", G::UpperLeft, 1, G::FixedColumnCount, 0,
         {{0, 0}, {0, 55}, {0, 110}, {110, 0}, {110, 55}}},
        {"centred block", G::UpperLeft, 0, G::Flexible, 4,
         {{40, 22.5f}, {150, 22.5f}, {260, 22.5f}, {40, 77.5f}, {150, 77.5f}}},
        {"upper right block", G::UpperLeft, 0, G::Flexible, 2, {{80, 0}}},
        {"lower left block", G::UpperLeft, 0, G::Flexible, 6, {{0, 45}}},
        {"lower right block from the lower right", G::LowerRight, 0, G::Flexible, 8,
         {{300, 100}, {190, 100}, {80, 100}, {300, 45}}},
        {"too many fixed columns for the width overflow to the right", G::UpperLeft, 0,
         G::FixedColumnCount, 0, {{0, 0}, {110, 0}, {220, 0}, {330, 0}, {440, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* g = Group({400, 150});
        auto* grid = g->AddComponent<GridLayoutGroup>();
        grid->cellSize = {100, 50};
        grid->spacing = {10, 5};
        grid->startCorner = c.corner;
        grid->startAxis = c.axis;
        grid->constraint = c.constraint;
        grid->childAlignment = c.alignment;
        // The count hangs on the wording of the case name: a name that begins with "too many" gets
        // five columns, any other gets two. Renaming that case changes what it tests.
        grid->SetConstraintCount(std::string(c.name).starts_with("too many") ? 5 : 2);
        std::vector<RectTransform*> kids;
        // The children's own 7 × 7 must be replaced by the cell size, which is checked below.
        for (int i = 0; i < 5; ++i) kids.push_back(Child(g, {7, 7}, {}, 0));
        grid->SetLayout();
        for (size_t i = 0; i < c.cells.size(); ++i) {
            EXPECT_EQ(TopLeft(*kids[i]), c.cells[i]) << "child " << i;
            EXPECT_EQ(kids[i]->sizeDelta, (Vector2{100, 50}));
        }
        Object::DestroyImmediate(g);
    }
}

TEST_F(LayoutTest, GridsAskForTheirCellsAndPadding) {
    using G = GridLayoutGroup;
    // Each pair under width and height is a minimum and a preferred size; the flexible part is
    // left at zero in the table and checked on its own.
    struct Case {
        const char* name;
        int constraint, children;
        LayoutSizes width, height;
    };
    // Cells 100 × 50, spacing 10 × 5, padding 10 each side, 400 wide.
    const Case cases[] = {
        {"flexible: one column at least, the root of five rounded up preferred", G::Flexible, 5,
         {120, 340}, {125, 125}},
        {"two fixed columns", G::FixedColumnCount, 5, {230, 230}, {180, 180}},
        {"two fixed rows", G::FixedRowCount, 5, {340, 340}, {125, 125}},
        {"no children: the padding alone", G::FixedRowCount, 0, {20, 20}, {20, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* g = Group({400, 150});
        auto* grid = g->AddComponent<GridLayoutGroup>();
        grid->cellSize = {100, 50};
        grid->spacing = {10, 5};
        grid->padding = {10, 10, 10, 10};
        // The constraint count is not set here, so the fixed cases rely on its default being two.
        // Five children then make three rows in two columns, 3 * 50 + 2 * 5 + 20 = 180 high, or
        // three columns in two rows, 3 * 100 + 2 * 10 + 20 = 340 wide.
        grid->constraint = c.constraint;
        for (int i = 0; i < c.children; ++i) Child(g, {7, 7}, {}, 0);
        // Width comes first, as in a real layout. For a flexible grid the height follows from the
        // group's actual width: 400 - 20 leaves room for three columns, so five children need two
        // rows and 105 + 20 = 125.
        LayoutSizes w = grid->CalculateLayoutInput(0), h = grid->CalculateLayoutInput(1);
        EXPECT_FLOAT_EQ(w.min, c.width.min);
        EXPECT_FLOAT_EQ(w.preferred, c.width.preferred);
        EXPECT_FLOAT_EQ(h.min, c.height.min);
        EXPECT_FLOAT_EQ(h.preferred, c.height.preferred);
        EXPECT_FLOAT_EQ(w.flexible + h.flexible, 0);
        Object::DestroyImmediate(g);
    }
}

// A wrapped text asks for the height of its lines at the width the column gave it, so the
// widths are settled before any height.
TEST_F(LayoutTest, AWrappedTextIsAsTallAsItsLinesAtTheWidthItWasGiven) {
    // Only the vertical fit is set, so the fitter changes the height and leaves the width to the
    // test.
    Node* column = Build(R"({"name": "Column", "rect": {"sizeDelta": [400, 10]},
      "components": [{"type": "VerticalLayoutGroup", "fields": {"childControlWidth": true,
          "childControlHeight": true, "childForceExpandWidth": true}},
        {"type": "ContentSizeFitter", "fields": {"verticalFit": 2}}],
      "children": [{"name": "T", "rect": {}, "components": [{"type": "Text",
          "fields": {"text": "words that wrap when narrow", "fontSize": 20}}]}]})");
    auto* text = column->Find("T")->GetComponent<Text>();
    auto* rect = column->GetComponent<RectTransform>();
    // Measured without a width limit, so this is the height of a single line.
    float oneLine = text->GetPreferredSize().y;
    ASSERT_GT(text->GetPreferredSize().x, 100) << "wide enough to need wrapping at 100";
    // Laying out the group alone must also apply the fitter on the same node, since the column's
    // own height is read straight afterwards.
    column->GetComponent<LayoutGroup>()->SetLayout();
    EXPECT_FLOAT_EQ(rect->sizeDelta.y, oneLine) << "one line at 400";
    // Narrowing the column must lead to a new measurement; a height kept from the layout at 400
    // would still be one line.
    rect->sizeDelta.x = 100;
    column->GetComponent<LayoutGroup>()->SetLayout();
    EXPECT_FLOAT_EQ(text->GetRectTransform()->sizeDelta.x, 100);
    EXPECT_GT(rect->sizeDelta.y, 2 * oneLine) << "three lines or more at 100";
    EXPECT_FLOAT_EQ(rect->sizeDelta.y, text->GetPreferredHeight(100));
}

// Layouts ask texts for their sizes every frame, and texts remember the answer: it must follow
// every input it was measured from, a font registered under the text's font name included.
TEST_F(LayoutTest, ATextsRememberedSizeFollowsWhatItWasMeasuredFrom) {
    // No font has this name yet, so the first sizes are measured with whatever the engine falls
    // back to. Registering the name later must replace them.
    Node* n = Build(R"({"name": "T", "rect": {}, "components": [{"type": "Text",
        "fields": {"text": "iiii", "fontSize": 20, "font": "LayoutProbeFace"}}]})");
    auto* t = n->GetComponent<Text>();
    Vector2 first = t->GetPreferredSize();
    // Asked twice with nothing changed, the second answer must equal the first.
    EXPECT_EQ(t->GetPreferredSize(), first);
    t->SetText("iiiiiiii");
    EXPECT_GT(t->GetPreferredSize().x, first.x) << "longer text";
    t->fontSize = 40;
    EXPECT_GT(t->GetPreferredSize().y, first.y) << "larger size";
    // The wrapped height at 30 is asked for between two unwrapped questions, so an implementation
    // that kept one answer for both would be caught.
    float wrapped = t->GetPreferredHeight(30);
    EXPECT_GT(wrapped, t->GetPreferredSize().y) << "wrapped narrower, unwrapped kept apart";
    t->lineSpacing = 2;
    EXPECT_FLOAT_EQ(t->GetPreferredHeight(30), 2 * wrapped) << "line spacing";

    // Spacing goes back to 1 and the width is taken again, leaving the font as the only change
    // before the last comparison.
    t->lineSpacing = 1;
    float proportional = t->GetPreferredSize().x;
    std::ifstream file("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", std::ios::binary);
    ASSERT_TRUE(file) << "Debian's DejaVu fonts are installed by the bootstrap";
    // The empty braces are the end-of-stream iterator, so the vector takes the whole file. The
    // binary flag above keeps the bytes unaltered.
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    Font::Register({"LayoutProbeFace"}, std::move(bytes), "DejaVuSansMono.ttf");
    EXPECT_GT(t->GetPreferredSize().x, proportional) << "a monospaced i is wider";
}

TEST_F(LayoutTest, ScriptsConfigureGroupsAndReadSizesInTheSameFrame) {
    luatest::MemorySource source;
    // The state keeps a pointer to source, so source is declared first and is destroyed after it.
    lua::LuaState state{&source};
    state.Bind();
    Node* g = Group({300, 100});
    auto* row = g->AddComponent<HorizontalLayoutGroup>();
    // The row's numbers: the preferred widths and the gap make 100 + 10 + 50 = 160, and the
    // remaining 140 of the 300 go to this child, the only flexible one, giving 240. Reversed, it
    // comes after the other child, at 50 + 10 = 60.
    RectTransform* a = Child(g, {40, 30}, {-1, 100, 1}, 0);
    Child(g, {40, 30}, {-1, 50}, 0);
    Node* cells = Group({300, 100});
    auto* grid = cells->AddComponent<GridLayoutGroup>();
    // PushObject leaves the object on the Lua stack and lua_setglobal pops it into a global, so
    // each push is paired with one.
    lua::PushObject(state.L(), row);
    lua_setglobal(state.L(), "row");
    lua::PushObject(state.L(), grid);
    lua_setglobal(state.L(), "grid");
    lua::PushObject(state.L(), g->GetComponent<RectTransform>());
    lua_setglobal(state.L(), "rect");
    // The rebuild runs inside the script, so the reads after it and the checks below see the new
    // layout without an engine step. The grid is never laid out; it is here to show that a count
    // of 0 reads back as 1.
    state.DoString(R"(
        row.childControlWidth = true
        row.spacing = 10
        row.reverseArrangement = true
        engine.LayoutRebuilder.ForceRebuildLayoutImmediate(rect)
        preferred = engine.LayoutUtility.GetPreferredSize(rect, 0)
        flexible = row.flexibleWidth
        grid.constraint = 1
        grid.constraintCount = 0
        count = grid.constraintCount
    )", "t.lua");
    // Reads a global back by wrapping it in a function and invoking that as a double; __eval is
    // replaced on each call.
    auto eval = [&](const char* name) {
        state.DoString(std::string("function __eval() return ") + name + " end", "e.lua");
        return state.GetFunction("__eval")->Invoke<double>();
    };
    EXPECT_EQ(eval("preferred"), 160);
    EXPECT_EQ(eval("flexible"), 1);
    EXPECT_EQ(eval("count"), 1) << "at least one column";
    EXPECT_FLOAT_EQ(a->sizeDelta.x, 240);
    EXPECT_FLOAT_EQ(TopLeft(*a).x, 60) << "after the other child, reversed";
}

}  // namespace
}  // namespace engine
