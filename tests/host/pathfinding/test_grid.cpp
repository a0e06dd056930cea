#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "SortedListSearch.h"
#include "engine/grid/Grid.h"

namespace engine {
namespace {

TEST(Grid, RefusesSizesCostsAndMovesItCannotHonour) {
    EXPECT_THROW(Grid(-1, 4), std::out_of_range);
    EXPECT_THROW(Grid(5000, 5000), std::out_of_range);
    EXPECT_THROW(Grid(2, 2, 0.5f), std::out_of_range);
    Grid grid(3, 3);
    const Offset still[] = {{1, 0, 0.0f}};
    EXPECT_THROW(grid.GetPath({0, 0}, {2, 0}, still), std::invalid_argument);
    const Offset leap[] = {{1 << 30, 0, 1.0f}};
    EXPECT_THROW(grid.GetPath({0, 0}, {2, 0}, leap), std::invalid_argument);
    std::vector<Offset> many(Grid::kMaxMoves + 1, Offset{1, 0, 1.0f});
    EXPECT_THROW(grid.GetPath({0, 0}, {2, 0}, many), std::invalid_argument);
    EXPECT_THROW(grid.GetCellCost({3, 0}), std::out_of_range);
}

// Ground where the rectangle between start and end costs the least there is, around it costs
// or walls that make detours dearer, under every order of the four moves and two cost factors:
// the routes must be the rules' own, step for step, in every direction.
TEST(Grid, RoutesAcrossOpenGroundFollowTheRules) {
    std::mt19937 rng(4096);
    std::vector<Offset> pattern = {{-1, 0, 1.0f}, {0, -1, 1.0f}, {1, 0, 1.0f}, {0, 1, 1.0f}};
    std::uniform_int_distribution<int> side(1, 24), cost(1, 9);
    std::bernoulli_distribution blocked(0.2), open(0.5);
    for (int map = 0; map < 200; ++map) {
        std::shuffle(pattern.begin(), pattern.end(), rng);
        for (Offset& move : pattern) move.Cost = map % 3 == 0 ? 2.0f : 1.0f;
        Grid grid(side(rng), side(rng));
        std::uniform_int_distribution<int> px(0, grid.DimX - 1), py(0, grid.DimY - 1);
        Position start{px(rng)}, end{px(rng)};
        start.Y = py(rng);
        end.Y = py(rng);
        const bool surrounded = open(rng);
        for (int y = 0; y < grid.DimY; ++y)
            for (int x = 0; x < grid.DimX; ++x) {
                bool inside = x >= std::min(start.X, end.X) && x <= std::max(start.X, end.X) &&
                              y >= std::min(start.Y, end.Y) && y <= std::max(start.Y, end.Y);
                if (inside && map % 10 == 9 && x == end.X && y != end.Y)
                    grid.SetCellCost({x, y}, 2.0f);  // not open after all: searched
                else if (!inside && surrounded)
                    grid.SetCellCost(
                        {x, y}, blocked(rng) ? Grid::kInfinity : static_cast<float>(cost(rng)));
            }
        EXPECT_EQ(
            grid.GetPath(start, end, pattern),
            gridtest::SortedListSearch(grid.Weights(), grid.DimX, grid.DimY, start, end, pattern))
            << "map " << map << " from " << start.ToString() << " to " << end.ToString();
    }
}

// Patterns other than the four moves: diagonal steps that cost at least the distance they cover
// (whole or not), and ones that cost less, where the estimate overshoots and the routes are no
// longer the cheapest but must still follow the rules step for step.
TEST(Grid, OtherMovementPatternsFollowTheSameRules) {
    auto eightWay = [](float diagonal) {
        return std::vector<Offset>{{-1, 0, 1.0f},    {0, -1, 1.0f},      {1, 0, 1.0f},
                                   {0, 1, 1.0f},     {-1, -1, diagonal}, {1, -1, diagonal},
                                   {1, 1, diagonal}, {-1, 1, diagonal}};
    };
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> side(2, 60), cost(1, 9);
    std::bernoulli_distribution blocked(0.25);
    for (float diagonal : {2.0f, 1.5f, 1.0f, 3.0f}) {
        const std::vector<Offset> pattern = eightWay(diagonal);
        for (int map = 0; map < 40; ++map) {
            Grid grid(side(rng), side(rng));
            for (int y = 0; y < grid.DimY; ++y)
                for (int x = 0; x < grid.DimX; ++x)
                    grid.SetCellCost(
                        {x, y}, blocked(rng) ? Grid::kInfinity : static_cast<float>(cost(rng)));
            std::uniform_int_distribution<int> px(0, grid.DimX - 1), py(0, grid.DimY - 1);
            Position start{px(rng), py(rng)}, end{px(rng), py(rng)};
            EXPECT_EQ(grid.GetPath(start, end, pattern),
                      gridtest::SortedListSearch(grid.Weights(), grid.DimX, grid.DimY, start, end,
                                                 pattern))
                << "diagonal " << diagonal << ", map " << map;
        }
    }
}

// One grid searched again and again while cells are blocked, unblocked and weighted in between,
// starting from a grid where nothing may be entered: what a search may enter must follow every
// change, at the edges of the grid as inside it, for one-cell steps and for leaps.
TEST(Grid, SearchesFollowEveryChangeOfWhatMayBeEntered) {
    std::mt19937 rng(7);
    const std::vector<Offset> steps = {{-1, 0, 1.0f}, {0, -1, 1.0f}, {1, 0, 1.0f}, {0, 1, 1.0f}};
    const std::vector<Offset> leaps = {{0, 1, 1.0f}, {2, 0, 2.0f}, {-1, 0, 1.0f}, {0, -3, 3.0f}};
    Grid grid(13, 9, Grid::kInfinity);
    std::uniform_int_distribution<int> px(0, grid.DimX - 1), py(0, grid.DimY - 1), cost(0, 3);
    for (int round = 0; round < 400; ++round) {
        for (int change = 0; change < 12; ++change) {
            const int c = cost(rng);
            grid.SetCellCost({px(rng), py(rng)}, c == 0 ? Grid::kInfinity : static_cast<float>(c));
        }
        const Position start{px(rng), py(rng)}, end{px(rng), py(rng)};
        for (const auto* pattern : {&steps, &leaps})
            ASSERT_EQ(grid.GetPath(start, end, *pattern),
                      gridtest::SortedListSearch(grid.Weights(), grid.DimX, grid.DimY, start, end,
                                                 *pattern))
                << "round " << round << " from " << start.ToString() << " to " << end.ToString();
    }
}

}  // namespace
}  // namespace engine
