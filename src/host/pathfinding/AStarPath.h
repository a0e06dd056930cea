#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"
#include "host/pathfinding/AStarPoint.h"
#include "host/pathfinding/WalkableCells.h"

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
    WalkableCells canRun;

    void SetMapWidthAndHeigth(int32_t _w, int32_t _h);
    engine::Vector3 GetPosition(AStarPoint* _point) const;
    AStarPoint* RandomCanRun();
    bool CanMove(int32_t _x, int32_t _y);
    // Null outside the grid; a cell the map text left out becomes walkable on first access.
    AStarPoint* GetPoint(int32_t _x, int32_t _y);
    // Start to end, both included; empty when end cannot be reached. The closed flags keep
    // what the search visited until the next search.
    std::vector<AStarPoint*> FindPath(AStarPoint* _start, AStarPoint* _end);

private:
    // A cell as the search sees it: from its point object once one was made (scripts may
    // change its fields), else from the flags.
    struct CellView {
        int64_t x, y;
        bool canRun, closed;
    };
    static constexpr uint8_t kCanRun = 1, kClosed = 2, kHasPoint = 4;

    size_t IndexOf(int64_t x, int64_t y) const {
        return static_cast<size_t>(x) * static_cast<size_t>(SizeY) + static_cast<size_t>(y);
    }
    CellView View(size_t cell) const;
    void Close(size_t cell);
    // The neighbour of (x, y) a greedy step takes towards `end`, or none (SIZE_MAX).
    size_t NextStep(int64_t x, int64_t y, const AStarPoint& end) const;

    // One byte a cell; the point objects (which scripts hold and every search returns) are
    // made when first asked for and live as long as the grid. A map of millions of cells
    // would otherwise hold millions of objects nobody looks at.
    std::vector<uint8_t> flags_;
    std::unordered_map<size_t, std::shared_ptr<AStarPoint>> points_;
};

}  // namespace host
