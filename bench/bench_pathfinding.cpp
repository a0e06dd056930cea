// Routes per second of PosAStar::FindPathRaw on 1024 x 1024 maps (open, 30% random blocks, a
// maze; each with unit costs and with random costs from 1 to 9) against baselines measured in
// the same run on the same queries: the search rules run literally with a sorted open list
// whose entries find their place by walking it from the front (the plain reference, which the
// routes must match exactly), the same list placing entries by binary search, and a textbook
// binary-heap A* with a closed set.
//
// Prints figures only; the goals (>= 10x the plain reference, <= 1.3x the textbook's time) are
// reported, never enforced.
#include <chrono>
#include <cstdio>
#include <functional>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "../tests/host/pathfinding/SortedListSearch.h"
#include "engine/core/Engine.h"
#include "host/pathfinding/PosAStar.h"

namespace {

using engine::Grid;
using engine::Position;

constexpr int kSide = 1024;
constexpr int kQueries = 6;
constexpr int kRuns = 3;
constexpr double kReferenceGoal = 10;
constexpr double kTextbookGoal = 1.3;

using Walkable = std::vector<bool>;  // x + y * kSide

std::string MapText(const Walkable& walkable) {
    std::string text = std::to_string(kSide) + "," + std::to_string(kSide);
    text.reserve(text.size() + 2 * walkable.size() + kSide);
    for (int x = 0; x < kSide; ++x) {
        text += '\n';
        for (int y = 0; y < kSide; ++y) {
            if (y) text += ',';
            text += walkable[x + y * kSide] ? '1' : '0';
        }
    }
    return text;
}

Walkable Open() {
    return Walkable(kSide * kSide, true);
}

Walkable RandomBlocks(std::mt19937& rng) {
    std::bernoulli_distribution blocked(0.3);
    Walkable w(kSide * kSide);
    for (size_t i = 0; i < w.size(); ++i) w[i] = !blocked(rng);
    return w;
}

// A perfect maze carved by a depth-first walk over the odd cells: exactly one route between
// any two of them, long and winding.
Walkable Maze(std::mt19937& rng) {
    Walkable w(kSide * kSide, false);
    const int cells = (kSide - 1) / 2;
    std::vector<int> stack{0};
    std::vector<bool> seen(cells * cells, false);
    seen[0] = true;
    w[1 + 1 * kSide] = true;
    while (!stack.empty()) {
        int c = stack.back(), cx = c % cells, cy = c / cells;
        int options[4], n = 0;
        const int dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, -1, 1};
        for (int d = 0; d < 4; ++d) {
            int nx = cx + dx[d], ny = cy + dy[d];
            if (nx >= 0 && nx < cells && ny >= 0 && ny < cells && !seen[nx + ny * cells])
                options[n++] = d;
        }
        if (n == 0) {
            stack.pop_back();
            continue;
        }
        int d = options[std::uniform_int_distribution<int>(0, n - 1)(rng)];
        int nx = cx + dx[d], ny = cy + dy[d];
        seen[nx + ny * cells] = true;
        w[(2 * cx + 1 + dx[d]) + (2 * cy + 1 + dy[d]) * kSide] = true;
        w[(2 * nx + 1) + (2 * ny + 1) * kSide] = true;
        stack.push_back(nx + ny * cells);
    }
    return w;
}

struct Query {
    Position start, end;
};

std::vector<Query> Queries(const Walkable& w, std::mt19937& rng) {
    std::uniform_int_distribution<int> coordinate(0, kSide - 1);
    auto walkable = [&] {
        for (;;) {
            Position p{coordinate(rng), coordinate(rng)};
            if (w[p.X + p.Y * kSide]) return p;
        }
    };
    std::vector<Query> out;
    while (out.size() < kQueries) out.push_back({walkable(), walkable()});
    return out;
}

// Textbook A*: a binary heap of (expected cost, cell), a closed set, stale entries skipped.
std::vector<Position> TextbookSearch(const std::vector<float>& weights, int dimX, int dimY,
                                     Position start, Position end) {
    const size_t n = weights.size();
    std::vector<float> cost(n, Grid::kInfinity);
    std::vector<int> from(n, -1);
    std::vector<char> closed(n, 0);
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    auto h = [&](int x, int y) {
        return static_cast<float>(std::abs(end.X - x) + std::abs(end.Y - y));
    };
    const int s = start.X + start.Y * dimX, e = end.X + end.Y * dimX;
    cost[s] = 0;
    open.push({h(start.X, start.Y), s});
    const int dx[4] = {-1, 0, 1, 0}, dy[4] = {0, -1, 0, 1};
    while (!open.empty()) {
        int c = open.top().second;
        open.pop();
        if (closed[c]) continue;
        if (c == e) {
            std::vector<Position> route;
            for (int at = e; at != -1; at = from[at]) route.push_back({at % dimX, at / dimX});
            return {route.rbegin(), route.rend()};
        }
        closed[c] = 1;
        int x = c % dimX, y = c / dimX;
        for (int d = 0; d < 4; ++d) {
            int nx = x + dx[d], ny = y + dy[d];
            if (nx < 0 || nx >= dimX || ny < 0 || ny >= dimY) continue;
            int next = nx + ny * dimX;
            if (closed[next] || weights[next] == Grid::kInfinity) continue;
            float g = cost[c] + weights[next];
            if (g < cost[next]) {
                cost[next] = g;
                from[next] = c;
                open.push({g + h(nx, ny), next});
            }
        }
    }
    return {};
}

using Search = std::function<std::vector<Position>(const Query&)>;

// Best of `runs` passes over every query, in routes per second; the routes of the last pass.
double RoutesPerSecond(const std::vector<Query>& queries, const Search& search, int runs,
                       std::vector<std::vector<Position>>& routes) {
    double best = 0;
    for (int r = 0; r < runs; ++r) {
        routes.clear();
        auto begin = std::chrono::steady_clock::now();
        for (const Query& q : queries) routes.push_back(search(q));
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
        best = std::max(best, static_cast<double>(queries.size()) / took.count());
    }
    return best;
}

double Cost(const Grid& grid, const std::vector<Position>& route) {
    double sum = 0;
    for (size_t i = 1; i < route.size(); ++i) sum += grid.GetCellCost(route[i]);
    return sum;
}

struct Result {
    double reference = 1, sorted = 1, textbook = 1;
};

// With unit costs the expected cost is exact on open ground and the open list stays a thin
// band; random costs from 1 to 9 make the estimate weak and the open list wide.
Result RunMap(const char* name, const Walkable& walkable, bool weighted, std::mt19937& rng) {
    engine::Engine engine;
    auto* finder = engine::Node::Create(name)->AddComponent<host::PosAStar>();
    finder->InitStar(MapText(walkable));
    if (weighted) {
        std::uniform_int_distribution<int> cost(1, 9);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                if (walkable[x + y * kSide])
                    finder->SetCellCost(x, y, static_cast<float>(cost(rng)));
    }
    const Grid& grid = *finder->mAStar;
    const std::vector<float> weights = grid.Weights();
    std::vector<Query> queries = Queries(walkable, rng);

    std::vector<std::vector<Position>> ours, reference, sorted, textbook;
    double oursRate = RoutesPerSecond(
        queries, [&](const Query& q) { return finder->FindPathRaw(q.start, q.end); }, kRuns, ours);
    double textbookRate = RoutesPerSecond(
        queries,
        [&](const Query& q) { return TextbookSearch(weights, kSide, kSide, q.start, q.end); },
        kRuns, textbook);
    double referenceRate = RoutesPerSecond(
        queries,
        [&](const Query& q) {
            return gridtest::SortedListSearch(weights, kSide, kSide, q.start, q.end,
                                              finder->mPattern, gridtest::Insertion::Scan);
        },
        1, reference);
    double sortedRate = RoutesPerSecond(
        queries,
        [&](const Query& q) {
            return gridtest::SortedListSearch(weights, kSide, kSide, q.start, q.end,
                                              finder->mPattern);
        },
        1, sorted);

    size_t cells = 0;
    bool same = ours == reference && ours == sorted, optimal = true;
    for (size_t i = 0; i < ours.size(); ++i) {
        cells += ours[i].size();
        optimal = optimal && Cost(grid, ours[i]) == Cost(grid, textbook[i]) &&
                  ours[i].empty() == textbook[i].empty();
    }
    std::printf(
        "%-14s FindPathRaw %8.2f routes/s  textbook %7.2f  plain reference %6.2f  "
        "binary-search list %6.2f  (mean route %zu cells)\n",
        name, oursRate, textbookRate, referenceRate, sortedRate, cells / queries.size());
    if (!same) std::printf("WARNING: %s routes differ from the plain reference\n", name);
    if (!optimal) std::printf("WARNING: %s route costs differ from the textbook search\n", name);
    return {oursRate / referenceRate, oursRate / sortedRate, textbookRate / oursRate};
}

void Report(const char* name, const Result& r) {
    std::printf("ratio %-14s FindPathRaw / plain reference = %7.1fx (goal >= %.0fx: %s)\n", name,
                r.reference, kReferenceGoal, r.reference >= kReferenceGoal ? "met" : "not met");
    std::printf("ratio %-14s FindPathRaw / binary-search sorted list = %7.1fx\n", name, r.sorted);
    std::printf("ratio %-14s FindPathRaw time / textbook time = %.3f (goal <= %.1f: %s)\n", name,
                r.textbook, kTextbookGoal, r.textbook <= kTextbookGoal ? "met" : "not met");
}

}  // namespace

int main() {
    std::mt19937 rng(1024);
    std::printf("maps %d x %d, %d queries each, best of %d (sorted lists: one pass)\n", kSide,
                kSide, kQueries, kRuns);
    struct Map {
        const char* name;
        Walkable walkable;
        bool weighted;
    } maps[] = {{"open", Open(), false},
                {"open+costs", Open(), true},
                {"blocks30", RandomBlocks(rng), false},
                {"blocks30+costs", RandomBlocks(rng), true},
                {"maze", Maze(rng), false},
                {"maze+costs", Maze(rng), true}};
    std::vector<Result> results;
    for (const Map& m : maps) results.push_back(RunMap(m.name, m.walkable, m.weighted, rng));
    for (size_t i = 0; i < results.size(); ++i) Report(maps[i].name, results[i]);
    return 0;
}
