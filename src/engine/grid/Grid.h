#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"
#include "engine/grid/Offset.h"
#include "engine/grid/Position.h"

namespace engine {

// A weighted grid and its A* search. Each cell has a cost of entering it (at least 1; positive
// infinity is impassable). Main thread only: searches reuse scratch memory kept in the grid.
class Grid : public Object {
    GH_TYPE_BODY(Grid)

public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // Far beyond any game map, and small enough that a mistaken size fails clearly instead of
    // exhausting memory.
    static constexpr int64_t kMaxCells = int64_t{1} << 24;

    // Throws std::out_of_range for a negative or oversized grid or a default cost below 1.
    Grid(int32_t dimX, int32_t dimY, float defaultCost = 1);
    ~Grid() override;

    const int32_t DimX;
    const int32_t DimY;
    const float DefaultCost;
    // Cell (x, y) at x + y * DimX.
    const std::vector<float>& Weights() const { return weights_; }

    // Throws std::out_of_range for a cost below 1 (nothing stored); a position outside the
    // grid is logged and ignored.
    void SetCellCost(Position position, float cost);
    // Throws std::out_of_range outside the grid.
    float GetCellCost(Position position) const;

    // The cheapest route from start to end, both included, entering cells by the moves of
    // `movementPattern`; empty when end is impassable or cannot be reached. Among routes of
    // equal cost the choice is fixed: the open list hands out entries by expected cost, the
    // first added first among equal ones, and moves are tried in pattern order. Throws
    // std::out_of_range when end or start lies outside the grid, std::invalid_argument for a
    // move whose cost factor is not positive.
    std::vector<Position> GetPath(Position start, Position end,
                                  std::span<const Offset> movementPattern) const;

    // "The x-coordinate 7 is outside of the expected range [0...5])", or the y message; empty
    // inside the grid.
    std::string OutsideMessage(Position position) const;
    static std::string CostMessage(float cost);

private:
    struct Scratch;
    std::vector<Position> Search(Position start, Position end,
                                 std::span<const Offset> movementPattern) const;

    std::vector<float> weights_;
    mutable std::unique_ptr<Scratch> scratch_;
};

}  // namespace engine
