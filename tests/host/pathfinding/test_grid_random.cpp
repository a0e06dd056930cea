#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "SortedListSearch.h"
#include "engine/core/Engine.h"
#include "host/pathfinding/PosAStar.h"

namespace host {
namespace {

using engine::Position;

struct RandomMap {
    int sizeX, sizeY;
    std::vector<bool> walkable;  // x + y * sizeX
    std::vector<float> costs;    // of the walkable cells

    std::string Text() const {
        std::string text = std::to_string(sizeX) + "," + std::to_string(sizeY);
        for (int x = 0; x < sizeX; ++x) {
            text += '\n';
            for (int y = 0; y < sizeY; ++y)
                text += (y ? "," : "") + std::string(walkable[x + y * sizeX] ? "1" : "0");
        }
        return text;
    }
};

// Sizes up to 256 x 256 with up to 40% blocked; costs are whole numbers from 1 to 9, halves in
// that range (to exercise float sums), or all 1, where equal expected costs abound and the
// order of the open list decides everything.
RandomMap MakeMap(std::mt19937& rng, int index) {
    std::uniform_int_distribution<int> side(1, 256);
    RandomMap m;
    m.sizeX = index % 10 == 0 ? 256 : side(rng);
    m.sizeY = index % 10 == 0 ? 256 : side(rng);
    double blocked = std::uniform_real_distribution<double>(0, 0.4)(rng);
    std::bernoulli_distribution isBlocked(blocked);
    std::uniform_int_distribution<int> whole(1, 9), halves(2, 18);
    m.walkable.resize(static_cast<size_t>(m.sizeX) * m.sizeY);
    m.costs.resize(m.walkable.size());
    for (size_t i = 0; i < m.walkable.size(); ++i) {
        m.walkable[i] = !isBlocked(rng);
        switch (index % 3) {
            case 0:
                m.costs[i] = static_cast<float>(whole(rng));
                break;
            case 1:
                m.costs[i] = static_cast<float>(halves(rng)) / 2;
                break;
            default:
                m.costs[i] = 1;
                break;
        }
    }
    return m;
}

// The cheapest cost from start to every cell, by Dijkstra's algorithm in doubles; infinity
// where unreachable.
std::vector<double> Dijkstra(const engine::Grid& grid, Position start) {
    const std::vector<float> w = grid.Weights();
    std::vector<double> dist(w.size(), std::numeric_limits<double>::infinity());
    using Item = std::pair<double, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
    int s = start.X + start.Y * grid.DimX;
    dist[s] = 0;
    queue.push({0, s});
    while (!queue.empty()) {
        auto [d, c] = queue.top();
        queue.pop();
        if (d > dist[c]) continue;
        int x = c % grid.DimX, y = c / grid.DimX;
        const int steps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        for (const auto& st : steps) {
            int nx = x + st[0], ny = y + st[1];
            if (nx < 0 || nx >= grid.DimX || ny < 0 || ny >= grid.DimY) continue;
            int n = nx + ny * grid.DimX;
            if (w[n] == engine::Grid::kInfinity || d + w[n] >= dist[n]) continue;
            dist[n] = d + w[n];
            queue.push({dist[n], n});
        }
    }
    return dist;
}

double RouteCost(const engine::Grid& grid, const std::vector<Position>& route) {
    double sum = 0;
    for (size_t i = 1; i < route.size(); ++i) {
        EXPECT_EQ(std::abs(route[i].X - route[i - 1].X) + std::abs(route[i].Y - route[i - 1].Y), 1);
        sum += grid.GetCellCost(route[i]);
    }
    return sum;
}

TEST(GridSearchAtScale, RoutesAreOptimalAndIdenticalToTheSortedListRules) {
    engine::Engine engine;
    auto* finder = engine::Node::Create("map")->AddComponent<PosAStar>();
    std::mt19937 rng(20261230);
    int routes = 0, empty = 0;
    for (int index = 0; index < 300; ++index) {
        RandomMap m = MakeMap(rng, index);
        finder->InitStar(m.Text());
        for (int y = 0; y < m.sizeY; ++y)
            for (int x = 0; x < m.sizeX; ++x)
                if (m.walkable[x + y * m.sizeX])
                    finder->SetCellCost(x, y, m.costs[x + y * m.sizeX]);
        const engine::Grid& grid = *finder->mAStar;
        const std::vector<float> weights = grid.Weights();
        std::uniform_int_distribution<int> px(0, m.sizeX - 1), py(0, m.sizeY - 1);
        for (int pair = 0; pair < 3; ++pair) {
            Position start{px(rng), py(rng)}, end{px(rng), py(rng)};
            std::vector<Position> route = finder->FindPathRaw(start, end);
            std::vector<Position> expected =
                gridtest::SortedListSearch(weights, m.sizeX, m.sizeY, start, end, finder->mPattern);
            ASSERT_EQ(route, expected)
                << "map " << index << " from " << start.ToString() << " to " << end.ToString();
            double best = grid.GetCellCost(end) == engine::Grid::kInfinity
                              ? std::numeric_limits<double>::infinity()
                              : Dijkstra(grid, start)[end.X + end.Y * m.sizeX];
            if (route.empty()) {
                EXPECT_EQ(best, std::numeric_limits<double>::infinity()) << "map " << index;
                ++empty;
                continue;
            }
            EXPECT_EQ(route.front(), start);
            EXPECT_EQ(route.back(), end);
            EXPECT_EQ(RouteCost(grid, route), best) << "map " << index;
            ++routes;
        }
    }
    // Both outcomes must have been exercised for the comparison to mean anything.
    EXPECT_GT(routes, 500);
    EXPECT_GT(empty, 20);
}

}  // namespace
}  // namespace host
