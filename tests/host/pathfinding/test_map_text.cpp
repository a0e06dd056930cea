#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "host/pathfinding/AStarPath.h"
#include "host/pathfinding/MapText.h"
#include "host/pathfinding/PosAStar.h"

namespace host {
namespace {

using Cell = MapText::Cell;

std::string ErrorOf(const std::string& text) {
    try {
        MapText map(text);
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(MapText, BadTextNamesTheLineAndWhatIsWrong) {
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {"", "line 1: expected the grid size as two integers \"SizeX,SizeY\", got \"\""},
        {"3", "line 1: expected the grid size"},
        {"3;3\n1", "got \"3;3\""},
        {"a,3", "line 1: expected"},
        {"3,3,3", "line 1: expected"},
        {"3,", "line 1: expected"},
        {"3,2x", "line 1: expected"},
        {"99999999999999999999,1", "line 1: expected"},
        {"-1,3", "line 1: a grid of -1 x 3 cells: no side may be negative"},
        {"3,-2", "a grid of 3 x -2 cells"},
        {"100000,100000", "nor the grid larger than 16777216 cells"},
        {"20000000,1", "a grid of 20000000 x 1 cells"},
        {"2,2\n1,1\n1,1\n1,1", "line 4: a cell line past the 2 columns"},
        {"2,2\n1,1\n1,1\n", "line 4: a cell line past the 2 columns"},
        {"2,2\n1,1,1\n1,1", "line 2: more than the 2 entries of a column: \"1,1,1\""},
        {"2,0\n", "line 2: more than the 0 entries"},
        {"1,1\n" + std::string(100, '1') + ",1", "\"" + std::string(40, '1') + "...\""},
    };
    for (const auto& c : cases) {
        std::string error = ErrorOf(c.text);
        EXPECT_NE(error.find(c.message), std::string::npos)
            << "text: " << c.text.substr(0, 60) << "\nerror: " << error;
        EXPECT_EQ(error.rfind("map text, line ", 0), 0u) << error;
    }
}

TEST(MapText, ReadsEntriesExactlyAndLeavesShortLinesUnfilled) {
    MapText map(" 3 ,\t4 \r\n1,0,1\r\n,x, 1,1\n1");
    ASSERT_EQ(map.SizeX(), 3);
    ASSERT_EQ(map.SizeY(), 4);
    Cell expected[3][4] = {
        {Cell::Walkable, Cell::Blocked, Cell::Blocked, Cell::Unfilled},  // "1\r" is not "1"
        {Cell::Blocked, Cell::Blocked, Cell::Blocked, Cell::Walkable},
        {Cell::Walkable, Cell::Unfilled, Cell::Unfilled, Cell::Unfilled},
    };
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 4; ++y) EXPECT_EQ(map.At(x, y), expected[x][y]) << x << ", " << y;

    std::string order;
    map.ForEachFilled([&](int x, int y, bool walkable) {
        order += std::to_string(x) + std::to_string(y) + (walkable ? "+ " : "- ");
    });
    EXPECT_EQ(order, "00+ 01- 02- 10- 11- 12- 13+ 20+ ");
}

TEST(MapText, BothPathFindersRefuseBadTextAndTheComponentKeepsItsMap) {
    EXPECT_THROW(AStarPath("2,2\n1,1\n1,1\n"), std::invalid_argument);

    engine::Engine engine;
    auto* finder = engine::Node::Create("map")->AddComponent<PosAStar>();
    finder->InitStar("2,2\n1,1\n1,1");
    finder->BlockCell(1, 1);
    EXPECT_THROW(finder->InitStar("2,2\n1,1,1"), std::invalid_argument);
    EXPECT_EQ(finder->SizeX, 2);
    EXPECT_EQ(finder->canRun.size(), 4u);
    EXPECT_EQ(finder->mAStar->GetCellCost({1, 1}), engine::Grid::kInfinity);
}

}  // namespace
}  // namespace host
