#include "host/pathfinding/AStarPath.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <stdexcept>

#include "engine/core/Random.h"
#include "host/pathfinding/MapText.h"

namespace host {

GH_TYPE(AStarPath, "AStarPath") {
    t.Base<engine::Object>().Constructor<std::string>();
    t.Method("SetMapWidthAndHeigth", &AStarPath::SetMapWidthAndHeigth);
    t.Method("GetPosition", &AStarPath::GetPosition);
    t.Method("RandomCanRun", &AStarPath::RandomCanRun);
    t.Method("CanMove", &AStarPath::CanMove);
    t.Method("FindPath", &AStarPath::FindPath);
    t.Method("GetPoint", &AStarPath::GetPoint);
}

AStarPath::AStarPath(const std::string& mapdata) {
    MapText map(mapdata);
    SizeX = map.SizeX();
    SizeY = map.SizeY();
    size_t count = static_cast<size_t>(SizeX) * static_cast<size_t>(SizeY);
    // A cell the text left out is walkable and open, as its point will be when first made.
    flags_.assign(count, kCanRun);
    bmaps.resize(count);
    map.ForEachFilled([&](int32_t x, int32_t y, bool walkable) {
        size_t i = IndexOf(x, y);
        bmaps[i] = walkable;
        flags_[i] = walkable ? kCanRun : 0;
    });
    canRun = WalkableCells(map);
}

void AStarPath::SetMapWidthAndHeigth(int32_t _w, int32_t _h) {
    CellW = static_cast<float>(_w) / static_cast<float>(SizeX);
    CellH = static_cast<float>(_h) / static_cast<float>(SizeY);
    width = _w;
    heigth = _h;
    offset = {-static_cast<float>(_w) / 2 + CellW / 2, -static_cast<float>(_h) / 2 + CellH / 2, 0};
}

engine::Vector3 AStarPath::GetPosition(AStarPoint* _point) const {
    if (!_point) throw std::invalid_argument("AStarPath.GetPosition: no cell");
    return engine::Vector3{CellW * static_cast<float>(_point->x),
                           CellH * static_cast<float>(_point->y), 0} +
           offset;
}

AStarPoint* AStarPath::RandomCanRun() {
    if (canRun.empty()) return nullptr;
    engine::Position p =
        canRun[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(canRun.size())))];
    return GetPoint(p.X, p.Y);
}

bool AStarPath::CanMove(int32_t _x, int32_t _y) {
    AStarPoint* p = GetPoint(_x, _y);
    return p && p->canRun;
}

AStarPoint* AStarPath::GetPoint(int32_t _x, int32_t _y) {
    if (_x < 0 || _x >= SizeX || _y < 0 || _y >= SizeY) return nullptr;
    const size_t i = IndexOf(_x, _y);
    if (flags_[i] & kHasPoint) return points_.at(i).get();
    auto point = std::make_shared<AStarPoint>(_x, _y);
    point->canRun = (flags_[i] & kCanRun) != 0;
    point->closed = (flags_[i] & kClosed) != 0;
    flags_[i] |= kHasPoint;
    return (points_[i] = std::move(point)).get();
}

AStarPath::CellView AStarPath::View(size_t cell) const {
    if (flags_[cell] & kHasPoint) {
        const AStarPoint& p = *points_.at(cell);
        return {p.x, p.y, p.canRun, p.closed};
    }
    return {static_cast<int64_t>(cell / static_cast<size_t>(SizeY)),
            static_cast<int64_t>(cell % static_cast<size_t>(SizeY)), (flags_[cell] & kCanRun) != 0,
            (flags_[cell] & kClosed) != 0};
}

void AStarPath::Close(size_t cell) {
    if (flags_[cell] & kHasPoint)
        points_.at(cell)->Finded();
    else
        flags_[cell] |= kClosed;
}

std::vector<AStarPoint*> AStarPath::FindPath(AStarPoint* _start, AStarPoint* _end) {
    if (!_start || !_end)
        throw std::invalid_argument("AStarPath.FindPath: needs a start and an end cell");
    for (uint8_t& f : flags_) f &= static_cast<uint8_t>(~kClosed);
    for (auto& [cell, point] : points_) point->closed = false;
    // The route as cells of the grid after the start, which may be a free-standing point.
    std::vector<size_t> route;
    _start->Finded();
    int64_t x = _start->x, y = _start->y;
    bool atStart = true;
    while (x != _end->x || y != _end->y) {
        if (size_t next = NextStep(x, y, *_end); next != SIZE_MAX) {
            Close(next);
            route.push_back(next);
        } else if (atStart) {
            return {};  // the start itself was backed out of
        } else {
            // Dead end: back up; the cells left behind stay closed, so no cell is tried twice.
            route.pop_back();
        }
        atStart = route.empty();
        if (atStart) {
            x = _start->x;
            y = _start->y;
        } else {
            CellView at = View(route.back());
            x = at.x;
            y = at.y;
        }
    }
    std::vector<AStarPoint*> out;
    out.reserve(route.size() + 1);
    out.push_back(_start);
    for (size_t cell : route)
        out.push_back(GetPoint(static_cast<int32_t>(cell / static_cast<size_t>(SizeY)),
                               static_cast<int32_t>(cell % static_cast<size_t>(SizeY))));
    return out;
}

size_t AStarPath::NextStep(int64_t x, int64_t y, const AStarPoint& end) const {
    const int32_t steps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    size_t best = SIZE_MAX;
    int32_t bestDistance = 0;
    for (const auto& step : steps) {
        // The current cell may be a free-standing one placed anywhere by a script.
        const int64_t nx = x + step[0];
        const int64_t ny = y + step[1];
        if (nx < 0 || nx >= SizeX || ny < 0 || ny >= SizeY) continue;
        const size_t cell = IndexOf(nx, ny);
        const CellView n = View(cell);
        if (!n.canRun || n.closed) continue;
        // As AStarPoint::Distance measures an open cell, from the cell's own coordinates.
        const int32_t d = static_cast<int32_t>(
            std::min<int64_t>(std::abs(int64_t{end.x} - n.x) + std::abs(int64_t{end.y} - n.y),
                              std::numeric_limits<int32_t>::max()));
        if (best == SIZE_MAX || d < bestDistance) {
            best = cell;
            bestDistance = d;
        }
    }
    return best;
}

}  // namespace host
