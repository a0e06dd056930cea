// What the path finders hold for a 4096 x 4096 map (30% of it blocked, in random spots): heap
// bytes per cell once built from the map text, and again after a search, since the search's
// scratch memory stays with the map. The map text itself is not counted. Figures only; the
// goals (PosAStar <= 12 bytes a cell, AStarPath <= 32) are reported, never enforced.
#include <malloc.h>

#include <cstdio>
#include <random>
#include <string>

#include "BenchGoal.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "host/pathfinding/AStarPath.h"
#include "host/pathfinding/PosAStar.h"

namespace {

constexpr int kSide = 4096;
constexpr double kCells = double{kSide} * kSide;

size_t HeapInUse() {
    struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

std::string MapText() {
    std::mt19937 rng(4096);
    std::bernoulli_distribution blocked(0.3);
    std::string text = std::to_string(kSide) + "," + std::to_string(kSide);
    text.reserve(text.size() + 2 * static_cast<size_t>(kCells) + kSide);
    for (int x = 0; x < kSide; ++x) {
        text += '\n';
        for (int y = 0; y < kSide; ++y) {
            if (y) text += ',';
            text += blocked(rng) ? '0' : '1';
        }
    }
    // Corners the searches below run between, always open.
    for (size_t at : {text.find('\n') + 1, text.size() - 1}) text[at] = '1';
    return text;
}

void Report(const char* what, double built, double searched, double goal) {
    std::printf("%-10s %6.2f bytes a cell built, %6.2f after a search\n", what, built, searched);
    bench::ReportGoal(std::string(what) + " memory on a 4096x4096 map (bytes a cell)",
                      bench::Figure(searched, "B/cell"), bench::Figure(goal, "B/cell goal"),
                      searched, bench::Wants::AtMost, goal);
}

}  // namespace

int main() {
    const std::string text = MapText();
    engine::Engine engine;
    {
        const size_t before = HeapInUse();
        auto* finder = engine::Node::Create("map")->AddComponent<host::PosAStar>();
        finder->InitStar(text);
        const double built = static_cast<double>(HeapInUse() - before) / kCells;
        auto route = finder->FindPathRaw({0, 0}, {kSide - 1, kSide - 1});
        const double searched = static_cast<double>(HeapInUse() - before) / kCells;
        std::printf("PosAStar route of %zu cells\n", route.size());
        Report("PosAStar", built, searched, 12);
    }
    {
        const size_t before = HeapInUse();
        auto grid = std::make_unique<host::AStarPath>(text);
        const double built = static_cast<double>(HeapInUse() - before) / kCells;
        auto route = grid->FindPath(grid->GetPoint(0, 0), grid->GetPoint(kSide - 1, kSide - 1));
        const double searched = static_cast<double>(HeapInUse() - before) / kCells;
        std::printf("AStarPath route of %zu cells\n", route.size());
        Report("AStarPath", built, searched, 32);
    }
    return 0;
}
