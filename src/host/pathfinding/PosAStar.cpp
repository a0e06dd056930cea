#include "host/pathfinding/PosAStar.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/grid/BoxedPosition.h"
#include "host/pathfinding/MapText.h"
#include "host/util/Util.h"

namespace host {

GH_TYPE(PosAStar, "PosAStar") {
    t.Base<engine::Component>().Component();
    t.Method("InitStar", &PosAStar::InitStar);
    t.Method("CanMove", &PosAStar::CanMove);
    t.Method("RandomCanRun", &PosAStar::RandomCanRun);
    t.Method("BlockCell", &PosAStar::BlockCell);
    t.Method("UnblockCell", &PosAStar::UnblockCell);
    t.Method("SetCellCost", &PosAStar::SetCellCost);
    t.Method("FindPath", &PosAStar::FindPath);
    t.Method("FindPathRaw", &PosAStar::FindPathRaw);
    t.Method("FindPath2", &PosAStar::FindPath2);
    t.Method("FindPathOther", &PosAStar::FindPathOther);
    t.Method("SetMapWidthAndHeigth", &PosAStar::SetMapWidthAndHeigth);
    t.Method("GetPosition", &PosAStar::GetPosition);
    t.Field("mAStar", &PosAStar::mAStar);
}

namespace {

// A float cut towards zero; values beyond 32 bits land outside any grid, where the search
// reports them, instead of overflowing.
int32_t CellCoordinate(float v) {
    constexpr float kLimit = 2147483520.0f;  // the largest float below 2^31
    if (std::isnan(v)) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(std::trunc(std::fmax(-kLimit, std::fmin(kLimit, v))));
}

engine::Vector3 ToVector(engine::Position p) {
    return {static_cast<float>(p.X), static_cast<float>(p.Y), 0};
}

// Start, every point where the direction changes, and end. Walking from the end backwards,
// an interior point goes when its incoming step and the step to the next point kept are
// parallel.
std::vector<engine::Position> Corners(const std::vector<engine::Position>& route) {
    std::vector<engine::Position> kept;
    if (route.empty()) return kept;
    kept.push_back(route.back());
    for (size_t i = route.size() - 1; i-- > 1;) {
        int64_t inX = route[i].X - route[i - 1].X, inY = route[i].Y - route[i - 1].Y;
        int64_t outX = kept.back().X - route[i].X, outY = kept.back().Y - route[i].Y;
        if (inX * outY - inY * outX != 0) kept.push_back(route[i]);
    }
    if (route.size() > 1) kept.push_back(route.front());
    return {kept.rbegin(), kept.rend()};
}

}  // namespace

void PosAStar::InitStar(const std::string& mapdata) {
    MapText map(mapdata);
    auto grid = std::make_shared<engine::Grid>(map.SizeX(), map.SizeY(), 1.0f);
    std::vector<bool> flags(static_cast<size_t>(map.SizeX()) * static_cast<size_t>(map.SizeY()));
    map.ForEachFilled([&](int32_t x, int32_t y, bool run) {
        flags[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(map.SizeX())] =
            run;
        if (!run) grid->SetCellCost({x, y}, engine::Grid::kInfinity);
    });
    WalkableCells walkable(map);
    SizeX = map.SizeX();
    SizeY = map.SizeY();
    mAStar = std::move(grid);
    bmaps = std::move(flags);
    canRun = std::move(walkable);
}

void PosAStar::SetMapWidthAndHeigth(int32_t _w, int32_t _h) {
    CellW = static_cast<float>(_w) / static_cast<float>(SizeX);
    CellH = static_cast<float>(_h) / static_cast<float>(SizeY);
    width = _w;
    heigth = _h;
    offset = {-static_cast<float>(_w) / 2 + CellW / 2, -static_cast<float>(_h) / 2 + CellH / 2, 0};
}

engine::Vector3 PosAStar::GetPosition(engine::Position _point) const {
    return engine::Vector3{CellW * static_cast<float>(_point.X),
                           CellH * static_cast<float>(_point.Y), 0} +
           offset;
}

bool PosAStar::CanMove(int32_t _x, int32_t _y) const {
    if (_x < 0 || _x >= SizeX || _y < 0 || _y >= SizeY) return false;
    return bmaps[static_cast<size_t>(_x) + static_cast<size_t>(_y) * static_cast<size_t>(SizeX)];
}

std::optional<engine::Position> PosAStar::RandomCanRun() const {
    if (canRun.empty()) return std::nullopt;
    return canRun[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(canRun.size())))];
}

engine::Grid& PosAStar::RequireGrid(const char* operation) const {
    if (!mAStar)
        throw std::logic_error(std::string("PosAStar.") + operation +
                               ": there is no grid; call InitStar first");
    return *mAStar;
}

void PosAStar::BlockCell(int32_t x, int32_t y) {
    RequireGrid("BlockCell").SetCellCost({x, y}, engine::Grid::kInfinity);
}

void PosAStar::UnblockCell(int32_t x, int32_t y) {
    engine::Grid& grid = RequireGrid("UnblockCell");
    grid.SetCellCost({x, y}, grid.DefaultCost);
}

void PosAStar::SetCellCost(int32_t x, int32_t y, float cost) {
    RequireGrid("SetCellCost").SetCellCost({x, y}, cost);
}

std::vector<engine::Position> PosAStar::FindPathRaw(engine::Position start,
                                                    engine::Position end) const {
    return RequireGrid("FindPathRaw").GetPath(start, end, mPattern);
}

std::vector<engine::Position> PosAStar::FindPath(engine::Position _start,
                                                 engine::Position _end) const {
    return FindPathRaw(_start, _end);
}

std::vector<engine::Vector3> PosAStar::FindPath2(engine::Position start,
                                                 engine::Position end) const {
    Util::Log("START:" + start.ToString() + "   END:" + end.ToString());
    std::vector<engine::Position> route = FindPathRaw(start, end);
    std::string pathText = "PATH:";
    for (const auto& p : route) pathText += p.ToString() + ",";
    std::vector<engine::Position> corners = Corners(route);
    std::string cornerText = "PATH2:";
    std::vector<engine::Vector3> out;
    out.reserve(corners.size());
    for (const auto& p : corners) {
        cornerText += "(" + std::to_string(p.X) + ", " + std::to_string(p.Y) + "), ";
        out.push_back(ToVector(p));
    }
    engine::Log::Info(pathText);
    engine::Log::Info(cornerText);
    return out;
}

std::vector<engine::Vector3> PosAStar::FindPathOther(engine::Vector2 start,
                                                     engine::Vector3 end) const {
    std::vector<engine::Position> route =
        FindPathRaw({CellCoordinate(start.x), CellCoordinate(start.y)},
                    {CellCoordinate(end.x), CellCoordinate(end.y)});
    std::vector<engine::Vector3> out;
    out.reserve(route.size());
    for (const auto& p : route) out.push_back(ToVector(p));
    return out;
}

}  // namespace host
