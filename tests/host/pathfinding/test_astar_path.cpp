#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <utility>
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

// The greedy walk exactly as its rules read, over plain flags: what the grid must match.
std::string ReferenceWalk(std::vector<char> open, int sizeY, int sizeX, int sx, int sy, int ex,
                          int ey) {
    auto at = [&](int x, int y) -> char& { return open[static_cast<size_t>(x * sizeY + y)]; };
    std::vector<std::pair<int, int>> route{{sx, sy}};
    at(sx, sy) = 0;
    while (!route.empty() && route.back() != std::make_pair(ex, ey)) {
        auto [x, y] = route.back();
        const int steps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        int best = -1, bestDistance = 0;
        for (int s = 0; s < 4; ++s) {
            int nx = x + steps[s][0], ny = y + steps[s][1];
            if (nx < 0 || nx >= sizeX || ny < 0 || ny >= sizeY || !at(nx, ny)) continue;
            int d = std::abs(ex - nx) + std::abs(ey - ny);
            if (best < 0 || d < bestDistance) best = s, bestDistance = d;
        }
        if (best < 0) {
            route.pop_back();
            continue;
        }
        route.push_back({x + steps[best][0], y + steps[best][1]});
        at(route.back().first, route.back().second) = 0;
    }
    std::string out;
    for (auto [x, y] : route) out += "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    return out;
}

// Random maps, searched again and again on one grid: routes and the visited cells must be the
// rules' own, and cells a script took out are avoided like blocked ones.
TEST(AStarPath, RoutesOnRandomMapsFollowTheRules) {
    std::mt19937 rng(7);
    std::bernoulli_distribution blocked(0.3);
    for (int map = 0; map < 30; ++map) {
        const int sizeX = 5 + map, sizeY = 40 - map;
        std::vector<std::string> rows(static_cast<size_t>(sizeY), std::string(sizeX, '.'));
        for (auto& row : rows)
            for (char& c : row) c = blocked(rng) ? '#' : '.';
        AStarPath grid(Map(rows));
        std::uniform_int_distribution<int> px(0, sizeX - 1), py(0, sizeY - 1);
        for (int query = 0; query < 4; ++query) {
            int sx = px(rng), sy = py(rng), ex = px(rng), ey = py(rng);
            if (query == 3) {  // a script blocks a cell through its point
                int bx = px(rng), by = py(rng);
                grid.GetPoint(bx, by)->canRun = false;
                rows[static_cast<size_t>(by)][static_cast<size_t>(bx)] = '#';
            }
            std::vector<char> open(static_cast<size_t>(sizeX * sizeY));
            for (int x = 0; x < sizeX; ++x)
                for (int y = 0; y < sizeY; ++y)
                    open[static_cast<size_t>(x * sizeY + y)] =
                        rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '.';
            const std::string expected = ReferenceWalk(open, sizeY, sizeX, sx, sy, ex, ey);
            EXPECT_EQ(Route(grid.FindPath(grid.GetPoint(sx, sy), grid.GetPoint(ex, ey))),
                      expected)
                << "map " << map << " query " << query;
        }
    }
}

TEST(AStarPath, WalkableCellsAreListedInTextOrderAcrossLargeMaps) {
    std::mt19937 rng(3);
    std::bernoulli_distribution blocked(0.4);
    std::vector<std::string> rows(37, std::string(41, '.'));
    for (auto& row : rows)
        for (char& c : row) c = blocked(rng) ? '#' : '.';
    AStarPath grid(Map(rows));
    std::vector<std::string> expected, listed;
    for (int x = 0; x < 41; ++x)
        for (int y = 0; y < 37; ++y)
            if (rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '.')
                expected.push_back(std::to_string(x) + "," + std::to_string(y));
    for (size_t i = 0; i < grid.canRun.size(); ++i)
        listed.push_back(std::to_string(grid.canRun[i].X) + "," + std::to_string(grid.canRun[i].Y));
    EXPECT_EQ(listed, expected);
    EXPECT_THROW(grid.canRun[grid.canRun.size()], std::out_of_range);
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
