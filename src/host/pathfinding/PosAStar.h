#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/grid/Grid.h"
#include "host/pathfinding/WalkableCells.h"

namespace host {

// The path finder scripts use for movement: the walkable flags of a map and a weighted grid on
// which it finds the cheapest four-way routes. It does nothing per frame; everything runs when
// a script calls it, on the main thread.
class PosAStar : public engine::Component {
    GH_TYPE_BODY(PosAStar)

public:
    int32_t SizeX = 0;
    int32_t SizeY = 0;
    int32_t width = 0;
    int32_t heigth = 0;
    float CellW = 0;
    float CellH = 0;
    engine::Vector3 offset;
    // Scripts may read it and put another grid in its place.
    std::shared_ptr<engine::Grid> mAStar;
    std::array<engine::Offset, 4> mPattern{
        {{-1, 0, 1.0f}, {0, -1, 1.0f}, {1, 0, 1.0f}, {0, 1, 1.0f}}};
    // The walkable flags as the map text gave them, at x + y * SizeX; cell costs never change
    // them.
    std::vector<bool> bmaps;
    // The walkable cells in map-text order.
    WalkableCells canRun;

    // Replaces everything, costs set since included; on bad text nothing changes and
    // std::invalid_argument names the line at fault.
    void InitStar(const std::string& mapdata);
    void SetMapWidthAndHeigth(int32_t _w, int32_t _h);
    engine::Vector3 GetPosition(engine::Position _point) const;
    bool CanMove(int32_t _x, int32_t _y) const;
    // None when the map has no walkable cell.
    std::optional<engine::Position> RandomCanRun() const;

    void BlockCell(int32_t x, int32_t y);
    void UnblockCell(int32_t x, int32_t y);
    void SetCellCost(int32_t x, int32_t y, float cost);

    std::vector<engine::Position> FindPathRaw(engine::Position start, engine::Position end) const;
    // The same route; scripts receive it as a list.
    std::vector<engine::Position> FindPath(engine::Position _start, engine::Position _end) const;
    // Start, the turning points and end of the route, logged as they are found.
    std::vector<engine::Vector3> FindPath2(engine::Position start, engine::Position end) const;
    // From float cell coordinates, cut towards zero; one vector per route cell.
    std::vector<engine::Vector3> FindPathOther(engine::Vector2 start, engine::Vector3 end) const;

private:
    engine::Grid& RequireGrid(const char* operation) const;
};

}  // namespace host
