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
    // Every cell's cost, cell (x, y) at x + y * DimX.
    const std::vector<float>& Weights() const { return weights_; }

    // Throws std::out_of_range for a cost below 1 (nothing stored); a position outside the
    // grid is logged and ignored.
    void SetCellCost(Position position, float cost);
    // Throws std::out_of_range outside the grid.
    float GetCellCost(Position position) const;

    // A pattern may hold up to this many moves.
    static constexpr size_t kMaxMoves = 255;

    // The cheapest route from start to end, both included, entering cells by the moves of
    // `movementPattern`; empty when end is impassable or cannot be reached. Among routes of
    // equal cost the choice is fixed: the open list hands out entries by expected cost, the
    // first added first among equal ones, and moves are tried in pattern order. Throws
    // std::out_of_range when end or start lies outside the grid, std::invalid_argument for a
    // move whose cost factor is not positive or a pattern of more than kMaxMoves moves.
    std::vector<Position> GetPath(Position start, Position end,
                                  std::span<const Offset> movementPattern) const;

    // "The x-coordinate 7 is outside of the expected range [0...5])", or the y message; empty
    // inside the grid.
    std::string OutsideMessage(Position position) const;
    static std::string CostMessage(float cost);

private:
    struct Scratch;

    size_t IndexOf(Position p) const {
        return static_cast<size_t>(p.X) + static_cast<size_t>(p.Y) * static_cast<size_t>(DimX);
    }
    std::vector<Position> Search(Position start, Position end,
                                 std::span<const Offset> movementPattern) const;
    // Where every expected cost of a search is a whole number and never falls below the one
    // being expanded, an open list of one queue per cost orders entries exactly as the heap
    // does, at constant cost: the span of costs it must hold at once, or 0 where it does not
    // apply.
    uint32_t BucketSpan(std::span<const Offset> movementPattern) const;
    // `kNear`: every move steps at most one cell in x and in y, so that the border of
    // `passable_` stands for everything outside the grid.
    template <bool kNear, class OpenList>
    std::vector<Position> Run(OpenList& open, Position start, Position end,
                              std::span<const Offset> movementPattern) const;
    template <class OpenList>
    std::vector<Position> Run(OpenList& open, Position start, Position end,
                              std::span<const Offset> movementPattern) const;
    // Where the pattern is the four unit moves at one cost and every cell between start and
    // end costs the least there is, the route the search would find, without searching;
    // empty otherwise.
    std::vector<Position> OpenGroundRoute(Position start, Position end,
                                          std::span<const Offset> movementPattern) const;
    // Follows the recorded moves back from end.
    std::vector<Position> Route(Position start, int32_t startCell, int32_t endCell) const;

    size_t PassableBit(Position p) const {
        return static_cast<size_t>(p.X + 1) +
               static_cast<size_t>(p.Y + 1) * (static_cast<size_t>(DimX) + 2);
    }
    void SetPassable(Position p, bool passable);

    std::vector<float> weights_;
    // One bit a cell, set where the cell may be entered, framed by a border of cleared bits one
    // cell wide (bit (x + 1) + (y + 1) * (DimX + 2)). Most of what a search asks of a neighbour
    // is whether it may be entered at all; on a map of walls the answer comes from an eighth of
    // a byte a cell that stays in the processor's cache, rather than from the weight, and the
    // border answers "no" for every step off the grid.
    std::vector<uint64_t> passable_;
    // What the latest search recorded for each cell, made at the first search: the cost it
    // reached the cell with (0 or less: not reached), and a state of the search's stamp (so
    // that a search never clears the whole grid) and the move that reached the cell (its
    // predecessor). Ten bytes a cell with the weight: maps are large and searches bound by
    // memory traffic.
    struct [[gnu::packed]] Record {
        float cost;
        uint16_t state;
    };
    mutable std::vector<Record> records_;
    size_t fractionalWeights_ = 0;  // finite costs that are no whole number
    float largestWholeWeight_ = 0;  // at least every whole cost ever set
    mutable std::unique_ptr<Scratch> scratch_;
};

}  // namespace engine
