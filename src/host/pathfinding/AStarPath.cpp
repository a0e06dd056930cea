#include "host/pathfinding/AStarPath.h"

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
    maps_.resize(count);
    bmaps.resize(count);
    map.ForEachFilled([&](int32_t x, int32_t y, bool walkable) {
        auto point = std::make_shared<AStarPoint>(x, y);
        point->canRun = walkable;
        size_t i = static_cast<size_t>(x) * static_cast<size_t>(SizeY) + static_cast<size_t>(y);
        bmaps[i] = walkable;
        if (walkable) canRun.push_back(point.get());
        maps_[i] = std::move(point);
    });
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

AStarPoint* AStarPath::RandomCanRun() const {
    if (canRun.empty()) return nullptr;
    return canRun[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(canRun.size())))];
}

bool AStarPath::CanMove(int32_t _x, int32_t _y) {
    AStarPoint* p = GetPoint(_x, _y);
    return p && p->canRun;
}

AStarPoint* AStarPath::GetPoint(int32_t _x, int32_t _y) {
    if (_x < 0 || _x >= SizeX || _y < 0 || _y >= SizeY) return nullptr;
    auto& slot =
        maps_[static_cast<size_t>(_x) * static_cast<size_t>(SizeY) + static_cast<size_t>(_y)];
    if (!slot) slot = std::make_shared<AStarPoint>(_x, _y);
    return slot.get();
}

std::vector<AStarPoint*> AStarPath::FindPath(AStarPoint* _start, AStarPoint* _end) {
    if (!_start || !_end)
        throw std::invalid_argument("AStarPath.FindPath: needs a start and an end cell");
    for (auto& p : maps_)
        if (p) p->closed = false;
    std::vector<AStarPoint*> route{_start->Finded()};
    AStarPoint* current = _start;
    while (current->x != _end->x || current->y != _end->y) {
        if (AStarPoint* next = NextStep(*current, *_end)) {
            route.push_back(next->Finded());
            current = next;
            continue;
        }
        // Dead end: back up; the cells left behind stay closed, so no cell is tried twice.
        route.pop_back();
        if (route.empty()) break;
        current = route.back();
    }
    return route;
}

AStarPoint* AStarPath::NextStep(const AStarPoint& current, AStarPoint& end) {
    const int32_t steps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    AStarPoint* best = nullptr;
    int32_t bestDistance = 0;
    for (const auto& step : steps) {
        // The current cell may be a free-standing one placed anywhere by a script.
        int64_t nx = int64_t{current.x} + step[0];
        int64_t ny = int64_t{current.y} + step[1];
        if (nx < 0 || nx >= SizeX || ny < 0 || ny >= SizeY) continue;
        AStarPoint* n = GetPoint(static_cast<int32_t>(nx), static_cast<int32_t>(ny));
        if (!n->canRun || n->closed) continue;
        int32_t d = n->Distance(&end);
        if (!best || d < bestDistance) {
            best = n;
            bestDistance = d;
        }
    }
    return best;
}

}  // namespace host
