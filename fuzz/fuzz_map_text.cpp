// Map text as scripts hand it to both path finders: any bytes either build a grid that agrees
// with the text or fail with an error naming a line, never a crash.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/core/Engine.h"
#include "host/pathfinding/AStarPath.h"
#include "host/pathfinding/MapText.h"
#include "host/pathfinding/PosAStar.h"

using host::MapText;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// Large grids are legal but slow to build twice per input; the parser alone covers them.
constexpr int64_t kBuildLimit = 1 << 16;

void CheckFinders(const std::string& text, const MapText& map) {
    static engine::Engine engine;
    static host::PosAStar* finder = engine::Node::Create("map")->AddComponent<host::PosAStar>();
    finder->InitStar(text);
    host::AStarPath grid(text);
    Check(finder->SizeX == map.SizeX() && grid.SizeY == map.SizeY());
    Check(finder->canRun.size() == grid.canRun.size());
    for (size_t i = 0; i < grid.canRun.size(); ++i) {
        const engine::Position p = grid.canRun[i];
        Check(finder->canRun[i] == p);
        Check(map.At(p.X, p.Y) == MapText::Cell::Walkable && finder->CanMove(p.X, p.Y));
    }
    if (map.SizeX() == 0 || map.SizeY() == 0) return;
    engine::Position last{map.SizeX() - 1, map.SizeY() - 1};
    std::vector<engine::Position> route = finder->FindPathRaw({0, 0}, last);
    Check(route.empty() || (route.front() == engine::Position{0, 0} && route.back() == last));
    grid.FindPath(grid.GetPoint(0, 0), grid.GetPoint(last.X, last.Y));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        MapText map(text);
        Check(map.SizeX() >= 0 && map.SizeY() >= 0);
        if (int64_t{map.SizeX()} * map.SizeY() <= kBuildLimit) CheckFinders(text, map);
    } catch (const std::invalid_argument& e) {
        Check(std::string_view(e.what()).rfind("map text, line ", 0) == 0);
    }
    return 0;
}
