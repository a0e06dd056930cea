// Routes per second of PosAStar::FindPathRaw on 1024 x 1024 maps (open, 30% random blocks, a
// maze; each with unit costs and with random costs from 1 to 9) against baselines measured in
// the same run on the same queries: the search rules run literally with a sorted open list
// whose entries find their place by walking it from the front (the plain reference, which the
// routes must match exactly), the same list placing entries by binary search, and a textbook
// binary-heap A* with a closed set that reuses its memory from one query to the next, as ours
// does. Every contender is timed as the best of the same number of interleaved rounds.
//
// Prints figures only; the goals (>= 10x the plain reference on open maps, <= 0.8x the
// textbook's time on every map) are reported, never enforced.
#include <chrono>
#include <cstdio>
#include <functional>
#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "../tests/host/pathfinding/SortedListSearch.h"
#include "BenchGoal.h"
#include "engine/core/Engine.h"
#include "host/pathfinding/PosAStar.h"

namespace {

using engine::Grid;
using engine::Position;

constexpr int kSide = 1024;
constexpr int kQueries = 6;
constexpr int kRuns = 3;
constexpr double kReferenceGoal = 10;
constexpr double kTextbookGoal = 0.8;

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

// Textbook A*: a binary heap of (expected cost, cell), a closed set, stale entries skipped. Its
// per-cell arrays live across queries and a stamp tells this query's entries from older ones,
// so it pays no more for memory than ours.
class Textbook {
public:
    Textbook(const std::vector<float>& weights, int dimX, int dimY)
        : weights_(weights),
          dimX_(dimX),
          dimY_(dimY),
          cost_(weights.size()),
          from_(weights.size()),
          stamp_(weights.size(), 0) {}

    std::vector<Position> Search(Position start, Position end) {
        // Odd stamps mark a cell reached by this query, the next even one closes it.
        now_ += 2;
        const uint32_t reached = now_, closed = now_ + 1;
        auto h = [&](int x, int y) {
            return static_cast<float>(std::abs(end.X - x) + std::abs(end.Y - y));
        };
        const int s = start.X + start.Y * dimX_, e = end.X + end.Y * dimX_;
        open_.clear();
        cost_[s] = 0;
        from_[s] = -1;
        stamp_[s] = reached;
        Push({h(start.X, start.Y), s});
        const int dx[4] = {-1, 0, 1, 0}, dy[4] = {0, -1, 0, 1};
        while (!open_.empty()) {
            std::pop_heap(open_.begin(), open_.end(), std::greater<>());
            const int c = open_.back().second;
            open_.pop_back();
            if (stamp_[c] == closed) continue;
            if (c == e) {
                std::vector<Position> route;
                for (int at = e; at != -1; at = from_[at])
                    route.push_back({at % dimX_, at / dimX_});
                return {route.rbegin(), route.rend()};
            }
            stamp_[c] = closed;
            const int x = c % dimX_, y = c / dimX_;
            for (int d = 0; d < 4; ++d) {
                const int nx = x + dx[d], ny = y + dy[d];
                if (nx < 0 || nx >= dimX_ || ny < 0 || ny >= dimY_) continue;
                const int next = nx + ny * dimX_;
                if (stamp_[next] == closed || weights_[next] == Grid::kInfinity) continue;
                const float g = cost_[c] + weights_[next];
                if (stamp_[next] != reached || g < cost_[next]) {
                    stamp_[next] = reached;
                    cost_[next] = g;
                    from_[next] = c;
                    Push({g + h(nx, ny), next});
                }
            }
        }
        return {};
    }

private:
    using Item = std::pair<float, int>;
    void Push(Item item) {
        open_.push_back(item);
        std::push_heap(open_.begin(), open_.end(), std::greater<>());
    }

    const std::vector<float>& weights_;
    const int dimX_, dimY_;
    std::vector<float> cost_;
    std::vector<int> from_;
    std::vector<uint32_t> stamp_;
    uint32_t now_ = 0;
    std::vector<Item> open_;
};

using Search = std::function<std::vector<Position>(const Query&)>;

struct Contender {
    explicit Contender(Search s) : search(std::move(s)) {}
    Search search;
    double rate = 0;  // routes per second, the best round's
    std::vector<std::vector<Position>> routes;
};

// Rounds interleave the contenders, so that a busy spell of the shared machine weighs on all of
// them alike; each keeps its best round.
void Race(const std::vector<Query>& queries, std::vector<Contender*> contenders, int rounds) {
    for (int r = 0; r < rounds; ++r)
        for (Contender* c : contenders) {
            c->routes.clear();
            auto begin = std::chrono::steady_clock::now();
            for (const Query& q : queries) c->routes.push_back(c->search(q));
            std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
            c->rate = std::max(c->rate, static_cast<double>(queries.size()) / took.count());
        }
}

double Cost(const Grid& grid, const std::vector<Position>& route) {
    double sum = 0;
    for (size_t i = 1; i < route.size(); ++i) sum += grid.GetCellCost(route[i]);
    return sum;
}

struct Result {
    double ours, reference, sorted, textbook;  // routes per second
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

    Textbook textbookSearch(weights, kSide, kSide);
    Contender ours([&](const Query& q) { return finder->FindPathRaw(q.start, q.end); });
    Contender textbook([&](const Query& q) { return textbookSearch.Search(q.start, q.end); });
    Contender reference([&](const Query& q) {
        return gridtest::SortedListSearch(weights, kSide, kSide, q.start, q.end, finder->mPattern,
                                          gridtest::Insertion::Scan);
    });
    Contender sorted([&](const Query& q) {
        return gridtest::SortedListSearch(weights, kSide, kSide, q.start, q.end, finder->mPattern,
                                          gridtest::Insertion::BinarySearch);
    });
    Race(queries, {&ours, &textbook, &reference, &sorted}, kRuns);

    size_t cells = 0;
    bool same = ours.routes == reference.routes && ours.routes == sorted.routes, optimal = true;
    for (size_t i = 0; i < ours.routes.size(); ++i) {
        cells += ours.routes[i].size();
        optimal = optimal && Cost(grid, ours.routes[i]) == Cost(grid, textbook.routes[i]) &&
                  ours.routes[i].empty() == textbook.routes[i].empty();
    }
    std::printf(
        "%-14s FindPathRaw %8.2f routes/s  textbook %7.2f  plain reference %6.2f  "
        "binary-search list %6.2f  (mean route %zu cells)\n",
        name, ours.rate, textbook.rate, reference.rate, sorted.rate, cells / queries.size());
    if (!same) std::printf("WARNING: %s routes differ from the plain reference\n", name);
    if (!optimal) std::printf("WARNING: %s route costs differ from the textbook search\n", name);
    return {ours.rate, reference.rate, sorted.rate, textbook.rate};
}

std::string Rate(double routesPerSecond) {
    return bench::Figure(routesPerSecond, "routes/s");
}

// Time ratios against the textbook (lower is better), speed-ups against the sorted lists.
void Report(const std::string& name, bool open, const Result& r) {
    const std::string work = "FindPathRaw " + name;
    if (open)
        bench::ReportGoal(work + " vs plain reference (speed-up)", Rate(r.ours), Rate(r.reference),
                          r.ours / r.reference, bench::Wants::AtLeast, kReferenceGoal);
    else
        bench::ReportRatio(work + " vs plain reference (speed-up)", Rate(r.ours),
                           Rate(r.reference), r.ours / r.reference);
    bench::ReportRatio(work + " vs binary-search list (speed-up)", Rate(r.ours), Rate(r.sorted),
                       r.ours / r.sorted);
    bench::ReportGoal(work + " vs textbook heap (time)", Rate(r.ours), Rate(r.textbook),
                      r.textbook / r.ours, bench::Wants::AtMost, kTextbookGoal);
}

}  // namespace

int main() {
    std::mt19937 rng(1024);
    std::printf("maps %d x %d, %d queries each, best of %d interleaved rounds\n", kSide, kSide,
                kQueries, kRuns);
    struct Map {
        std::string name;
        Walkable walkable;
        bool weighted;
    } maps[] = {{"open", Open(), false},
                {"open+costs", Open(), true},
                {"blocks30", RandomBlocks(rng), false},
                {"blocks30+costs", RandomBlocks(rng), true},
                {"maze", Maze(rng), false},
                {"maze+costs", Maze(rng), true}};
    std::vector<Result> results;
    for (const Map& m : maps) results.push_back(RunMap(m.name.c_str(), m.walkable, m.weighted, rng));
    for (size_t i = 0; i < results.size(); ++i)
        Report(maps[i].name, maps[i].name.starts_with("open"), results[i]);
    return 0;
}
