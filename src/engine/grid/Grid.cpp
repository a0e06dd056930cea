#include "engine/grid/Grid.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/grid/BoxedPosition.h"
#include "engine/grid/OpenBuckets.h"
#include "engine/grid/OpenHeap.h"

namespace engine {

GH_TYPE(Grid, "Grid") {
    t.Namespace("engine");
    t.Base<Object>().Constructor<int32_t, int32_t>().Constructor<int32_t, int32_t, float>();
    t.Field("DimX", &Grid::DimX);
    t.Field("DimY", &Grid::DimY);
    t.Field("DefaultCost", &Grid::DefaultCost);
    t.Method("SetCellCost", &Grid::SetCellCost);
    t.Method("GetCellCost", &Grid::GetCellCost);
}

namespace {

// Below this every whole number is a float, and sums of them are exact.
constexpr double kExactLimit = 16777216.0;
constexpr double kMaxBucketSpan = 65536.0;

bool IsWhole(float w) {
    return w != Grid::kInfinity && w == std::floor(w) && w <= kExactLimit;
}

std::string FormatCost(float cost) {
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, cost);
    return std::string(buffer, error == std::errc() ? end : buffer);
}

}  // namespace

// A cell's state word: the stamp of the search that last reached it (so that a search never
// clears the whole grid), whether it was expanded since its cost last changed (expanding it
// again could improve nothing), and the move that reached it (its predecessor, in a byte).
constexpr uint32_t kMoveBits = 8;
constexpr uint32_t kNoMove = (1u << kMoveBits) - 1;
constexpr uint32_t kExpanded = 1u << kMoveBits;
constexpr uint32_t kStampShift = kMoveBits + 1;
constexpr uint32_t kMaxStamp = (1u << (32 - kStampShift)) - 1;

struct Grid::Scratch {
    uint32_t stamp = 0;
    OpenHeap heap;
    OpenBuckets buckets;
    std::vector<int64_t> moveSteps;  // each move as a change of cell index
};

Grid::Grid(int32_t dimX, int32_t dimY, float defaultCost)
    : DimX(dimX), DimY(dimY), DefaultCost(defaultCost) {
    if (dimX < 0 || dimY < 0 || int64_t{dimX} * dimY > kMaxCells)
        throw std::out_of_range("a grid of " + std::to_string(dimX) + " x " + std::to_string(dimY) +
                                " cells: no side may be negative, nor the grid larger than " +
                                std::to_string(kMaxCells) + " cells");
    if (!(defaultCost >= 1)) throw std::out_of_range(CostMessage(defaultCost));
    weights_.assign(static_cast<size_t>(dimX) * static_cast<size_t>(dimY), defaultCost);
    cells_.assign(weights_.size(), Cell{0, 0});
    if (IsWhole(defaultCost))
        largestWholeWeight_ = defaultCost;
    else
        fractionalWeights_ = cells_.size();
}

Grid::~Grid() = default;

std::string Grid::CostMessage(float cost) {
    return "Argument with value " + FormatCost(cost) +
           " is invalid. The cost of traversing a cell cannot be less than one";
}

std::string Grid::OutsideMessage(Position p) const {
    if (p.X < 0 || p.X >= DimX)
        return "The x-coordinate " + std::to_string(p.X) +
               " is outside of the expected range [0..." + std::to_string(DimX) + "])";
    if (p.Y < 0 || p.Y >= DimY)
        return "The y-coordinate " + std::to_string(p.Y) +
               " is outside of the expected range [0..." + std::to_string(DimY) + "])";
    return {};
}

void Grid::SetCellCost(Position position, float cost) {
    // NaN is no cost at all, and would break the ordering every search relies on.
    if (!(cost >= 1)) throw std::out_of_range(CostMessage(cost));
    if (std::string outside = OutsideMessage(position); !outside.empty()) {
        Log::Error(outside);
        return;
    }
    float& weight = weights_[IndexOf(position)];
    if (weight != kInfinity && !IsWhole(weight)) --fractionalWeights_;
    if (cost != kInfinity && !IsWhole(cost)) ++fractionalWeights_;
    if (IsWhole(cost)) largestWholeWeight_ = std::max(largestWholeWeight_, cost);
    weight = cost;
}

float Grid::GetCellCost(Position position) const {
    if (std::string outside = OutsideMessage(position); !outside.empty())
        throw std::out_of_range(outside);
    return weights_[IndexOf(position)];
}

std::vector<Position> Grid::GetPath(Position start, Position end,
                                    std::span<const Offset> movementPattern) const {
    if (std::string outside = OutsideMessage(end); !outside.empty())
        throw std::out_of_range(outside);
    if (GetCellCost(end) == kInfinity) return {};
    if (start == end) return {start};
    if (movementPattern.size() > kMaxMoves)
        throw std::invalid_argument("a movement pattern of " +
                                    std::to_string(movementPattern.size()) + " moves; at most " +
                                    std::to_string(kMaxMoves) + " fit");
    // Unchecked, a start outside the grid would read and write past the scratch memory.
    if (std::string outside = OutsideMessage(start); !outside.empty())
        throw std::out_of_range("start: " + outside);
    for (const Offset& move : movementPattern) {
        if (!(move.Cost > 0))
            throw std::invalid_argument("a move's cost factor must be positive, got " +
                                        FormatCost(move.Cost));
        // Keeps every neighbour's coordinate within 32 bits.
        if (std::abs(int64_t{move.X}) > kMaxCells || std::abs(int64_t{move.Y}) > kMaxCells)
            throw std::invalid_argument("a move of (" + std::to_string(move.X) + ", " +
                                        std::to_string(move.Y) + ") leaves any grid");
    }
    return Search(start, end, movementPattern);
}

uint32_t Grid::BucketSpan(std::span<const Offset> movementPattern) const {
    if (fractionalWeights_ != 0) return 0;
    double dearest = 0, farthest = 0;
    for (const Offset& move : movementPattern) {
        double distance =
            std::abs(static_cast<double>(move.X)) + std::abs(static_cast<double>(move.Y));
        if (move.Cost != std::floor(move.Cost) || move.Cost < distance || move.Cost > kExactLimit)
            return 0;
        dearest = std::max(dearest, static_cast<double>(move.Cost));
        farthest = std::max(farthest, distance);
    }
    // No recorded cost exceeds the dearest step over every cell, as no route repeats a cell.
    double highest = largestWholeWeight_ * dearest * static_cast<double>(cells_.size()) +
                     static_cast<double>(DimX) + static_cast<double>(DimY);
    double span = largestWholeWeight_ * dearest + farthest;
    if (highest >= kExactLimit || span > kMaxBucketSpan || span < 1) return 0;
    return static_cast<uint32_t>(span);
}

std::vector<Position> Grid::Search(Position start, Position end,
                                   std::span<const Offset> movementPattern) const {
    if (!scratch_) scratch_ = std::make_unique<Scratch>();
    Scratch& s = *scratch_;
    if (++s.stamp > kMaxStamp) {
        for (Cell& c : cells_) c.state = 0;
        s.stamp = 1;
    }
    s.moveSteps.clear();
    for (const Offset& move : movementPattern)
        s.moveSteps.push_back(move.X + int64_t{move.Y} * DimX);
    if (uint32_t span = BucketSpan(movementPattern)) {
        s.buckets.Clear(span);
        return Run(s.buckets, start, end, movementPattern);
    }
    s.heap.Clear();
    return Run(s.heap, start, end, movementPattern);
}

template <class OpenList>
std::vector<Position> Grid::Run(OpenList& open, Position start, Position end,
                                std::span<const Offset> movementPattern) const {
    const uint32_t stamp = scratch_->stamp;
    const int32_t startCell = static_cast<int32_t>(IndexOf(start));
    const int32_t endCell = static_cast<int32_t>(IndexOf(end));
    cells_[static_cast<size_t>(startCell)].cost = 0;
    cells_[static_cast<size_t>(startCell)].state = stamp << kStampShift | kNoMove;
    open.Push(startCell, static_cast<float>(std::abs(end.X - start.X) + std::abs(end.Y - start.Y)));
    while (!open.Empty()) {
        const int32_t cell = open.Pop();
        if (cell == endCell) return Route(start, startCell, endCell);
        Cell& current = cells_[static_cast<size_t>(cell)];
        // An entry left behind by a later improvement: its cell was expanded since at the cost
        // it has now, so every neighbour already holds a cost no higher than this would give.
        if (current.state & kExpanded) continue;
        current.state |= kExpanded;
        const float cost = current.cost;
        const int32_t x = cell % DimX;
        const int32_t y = cell / DimX;
        for (uint32_t m = 0; m < movementPattern.size(); ++m) {
            const Offset& move = movementPattern[m];
            const int32_t nx = x + move.X;
            const int32_t ny = y + move.Y;
            if (nx < 0 || nx >= DimX || ny < 0 || ny >= DimY) continue;
            const int32_t next = nx + ny * DimX;
            const float weight = weights_[static_cast<size_t>(next)];
            if (weight == kInfinity) continue;
            const float newCost = cost + weight * move.Cost;
            Cell& target = cells_[static_cast<size_t>(next)];
            const bool unreached = (target.state >> kStampShift) != stamp || target.cost <= 0;
            if (unreached || target.cost > newCost) {
                target.cost = newCost;
                target.state = stamp << kStampShift | m;
                open.Push(next, newCost + static_cast<float>(std::abs(end.X - nx) +
                                                             std::abs(end.Y - ny)));
            }
        }
    }
    return {};
}

std::vector<Position> Grid::Route(Position start, int32_t startCell, int32_t endCell) const {
    std::vector<Position> route;
    for (int64_t c = endCell; c != startCell;) {
        route.push_back({static_cast<int32_t>(c % DimX), static_cast<int32_t>(c / DimX)});
        c -= scratch_->moveSteps[cells_[static_cast<size_t>(c)].state & kNoMove];
    }
    route.push_back(start);
    std::reverse(route.begin(), route.end());
    return route;
}

}  // namespace engine
