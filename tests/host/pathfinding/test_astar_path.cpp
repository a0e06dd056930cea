#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "host/pathfinding/AStarPath.h"

namespace host {
namespace {

// Rows of a picture, top row y = 0: '.' walkable, '#' blocked, as map text (one line per
// column).
std::string Map(const std::vector<std::string>& rows) {
    int sizeX = static_cast<int>(rows[0].size());
    int sizeY = static_cast<int>(rows.size());
    std::string text = std::to_string(sizeX) + "," + std::to_string(sizeY);
    for (int x = 0; x < sizeX; ++x) {
        text += "\n";
        for (int y = 0; y < sizeY; ++y)
            text += (y ? "," : "") + std::string(rows[y][x] == '.' ? "1" : "0");
    }
    return text;
}

std::string Route(const std::vector<AStarPoint*>& route) {
    std::string out;
    for (const AStarPoint* p : route) out += "(" + p->ToString() + ")";
    return out;
}

TEST(AStarPath, GreedyWalkPrefersTheFirstNeighbourOnTies) {
    AStarPath grid(Map({"...", "...", "..."}));
    auto route = grid.FindPath(grid.GetPoint(0, 0), grid.GetPoint(2, 2));
    EXPECT_EQ(Route(route), "(0, 0)(1, 0)(2, 0)(2, 1)(2, 2)");
    // The route holds the grid's own cells.
    EXPECT_EQ(route[2], grid.GetPoint(2, 0));
}

TEST(AStarPath, BacksUpOutOfDeadEndsAndKeepsTheVisitedCellsClosed) {
    // Greedy steps go right into the pocket first, then back out and around.
    AStarPath grid(Map({
        "....#",
        ".##.#",
        "...#.",
        "##...",
    }));
    auto route = grid.FindPath(grid.GetPoint(0, 0), grid.GetPoint(4, 2));
    EXPECT_EQ(Route(route), "(0, 0)(0, 1)(0, 2)(1, 2)(2, 2)(2, 3)(3, 3)(4, 3)(4, 2)");
    EXPECT_TRUE(grid.GetPoint(3, 1)->closed);   // the pocket was visited
    EXPECT_FALSE(grid.GetPoint(4, 0)->closed);  // blocked, never entered
    for (size_t i = 1; i < route.size(); ++i)
        EXPECT_EQ(std::abs(route[i]->x - route[i - 1]->x) + std::abs(route[i]->y - route[i - 1]->y),
                  1);
}

TEST(AStarPath, UnreachableEndVisitsEverythingReachableAndGivesNothing) {
    AStarPath grid(Map({"..#.", "..#.", "###."}));
    EXPECT_TRUE(grid.FindPath(grid.GetPoint(0, 0), grid.GetPoint(3, 0)).empty());
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y) EXPECT_TRUE(grid.GetPoint(x, y)->closed);
    EXPECT_FALSE(grid.GetPoint(3, 1)->closed);
    // A blocked end behaves the same; the next search reopens every cell first.
    EXPECT_TRUE(grid.FindPath(grid.GetPoint(3, 1), grid.GetPoint(2, 2)).empty());
    EXPECT_FALSE(grid.GetPoint(0, 0)->closed);
    EXPECT_TRUE(grid.GetPoint(3, 0)->closed);
}

TEST(AStarPath, StartHeadsTheRouteEvenWhenItIsTheEndOrBlocked) {
    AStarPath grid(Map({"#..", "..."}));
    AStarPoint* start = grid.GetPoint(0, 0);
    EXPECT_EQ(grid.FindPath(start, start), std::vector<AStarPoint*>{start});
    auto route = grid.FindPath(start, grid.GetPoint(2, 0));
    EXPECT_EQ(Route(route), "(0, 0)(1, 0)(2, 0)");
    EXPECT_TRUE(start->closed);
    // A free-standing cell works as a start and as an end.
    AStarPoint loose(2, 1);
    EXPECT_EQ(Route(grid.FindPath(grid.GetPoint(0, 1), &loose)), "(0, 1)(1, 1)(2, 1)");
}

TEST(AStarPath, CellsLeftOutOfTheTextAreWalkable) {
    AStarPath grid("3,2\n1\n1,0\n");  // the trailing line feed is column 2, one blocked entry
    EXPECT_TRUE(grid.CanMove(0, 1));  // made on first access
    EXPECT_FALSE(grid.CanMove(1, 1));
    EXPECT_FALSE(grid.CanMove(2, 0));
    EXPECT_FALSE(grid.CanMove(3, 0));
    EXPECT_EQ(grid.GetPoint(-1, 0), nullptr);
    EXPECT_EQ(grid.GetPoint(0, 1), grid.GetPoint(0, 1));
    EXPECT_EQ(grid.canRun.size(), 2u);
    EXPECT_TRUE(grid.bmaps[0]);
    EXPECT_FALSE(grid.bmaps[1]);
}

TEST(AStarPath, PlacesCellsOnACentredRectangle) {
    AStarPath grid(Map({"....", "...."}));
    EXPECT_EQ(grid.GetPosition(grid.GetPoint(3, 1)), (engine::Vector3{0, 0, 0}));
    grid.SetMapWidthAndHeigth(40, 10);
    EXPECT_FLOAT_EQ(grid.CellW, 10);
    EXPECT_FLOAT_EQ(grid.CellH, 5);
    EXPECT_EQ(grid.GetPosition(grid.GetPoint(0, 0)), (engine::Vector3{-15, -2.5f, 0}));
    EXPECT_EQ(grid.GetPosition(grid.GetPoint(3, 1)), (engine::Vector3{15, 2.5f, 0}));
}

TEST(AStarPath, RandomCellsAreWalkableAndNoneWhenThereAreNone) {
    AStarPath grid(Map({".#", "#."}));
    engine::Random::InitState(11);
    bool seen[2] = {false, false};
    for (int i = 0; i < 64; ++i) {
        AStarPoint* p = grid.RandomCanRun();
        ASSERT_TRUE(p && p->canRun);
        seen[p->x] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1]);
    EXPECT_EQ(AStarPath(Map({"##"})).RandomCanRun(), nullptr);
}

TEST(AStarPoint, ComparesAndMeasures) {
    AStarPoint a(1, 2), b(4, -2);
    EXPECT_EQ(a.Distance(&b), 7);
    EXPECT_TRUE(a.IsEqual(std::make_unique<AStarPoint>(1, 2).get()));
    EXPECT_FALSE(a.IsEqual(&b));
    EXPECT_FALSE(a.IsEqual(nullptr));
    EXPECT_EQ(b.ToString(), "4, -2");
    EXPECT_EQ(a.Finded(), &a);
    EXPECT_EQ(a.Distance(&b), std::numeric_limits<int32_t>::max());
    AStarPoint far(std::numeric_limits<int32_t>::min(), 0),
        near(std::numeric_limits<int32_t>::max(), 0);
    EXPECT_EQ(far.Distance(&near), std::numeric_limits<int32_t>::max());
}

}  // namespace
}  // namespace host
