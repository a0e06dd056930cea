#include <gtest/gtest.h>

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

}  // namespace
}  // namespace engine
