#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"
#include "host/pathfinding/AStarPoint.h"

namespace host {

// A walkability grid built from map text, searched by a greedy walk: always step to the open
// neighbour nearest to the target by Manhattan distance, back up when stuck. It finds a route
// whenever one exists, though not always the shortest. Main thread only.
class AStarPath : public engine::Object {
    GH_TYPE_BODY(AStarPath)

public:
    // Throws std::invalid_argument naming the line of the map text at fault.
    explicit AStarPath(const std::string& mapdata);

    int32_t width = 0;
    int32_t heigth = 0;
    int32_t SizeX = 0;
    int32_t SizeY = 0;
    float CellW = 0;
    float CellH = 0;
    engine::Vector3 offset;
    // The walkable flags as the map text gave them, at x * SizeY + y.
    std::vector<bool> bmaps;
    // The walkable cells in map-text order.
    std::vector<AStarPoint*> canRun;

    void SetMapWidthAndHeigth(int32_t _w, int32_t _h);
    engine::Vector3 GetPosition(AStarPoint* _point) const;
    AStarPoint* RandomCanRun() const;
    bool CanMove(int32_t _x, int32_t _y);
    // Null outside the grid; a cell the map text left out becomes walkable on first access.
    AStarPoint* GetPoint(int32_t _x, int32_t _y);
    // Start to end, both included; empty when end cannot be reached. The closed flags keep
    // what the search visited until the next search.
    std::vector<AStarPoint*> FindPath(AStarPoint* _start, AStarPoint* _end);

private:
    AStarPoint* NextStep(const AStarPoint& current, AStarPoint& end);

    // The cells, at x * SizeY + y; they live as long as the grid.
    std::vector<std::shared_ptr<AStarPoint>> maps_;
};

}  // namespace host
