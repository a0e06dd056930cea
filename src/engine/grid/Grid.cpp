#include "engine/grid/Grid.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/grid/BoxedPosition.h"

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

// The open list of a search: a heap that hands out entries in exactly the order of a list kept
// sorted by expected cost, where a new entry goes after every entry of lower or equal cost.
// Each key holds the expected cost in its high half and the number of entries added before it
// in its low half, so equal costs come out first-in, first-out. Expected costs are never
// negative, and the bits of non-negative floats order like the floats themselves. The cells
// wait beside the heap, by that number, which keeps heap entries to one word; four children a
// node halve the depth a removal walks down.
class OpenList {
public:
    void Clear() {
        heap_.clear();
        cells_.clear();
    }
    bool Empty() const { return heap_.empty(); }

    void Push(int32_t cell, float expected) {
        if (cells_.size() > UINT32_MAX)
            throw std::length_error("grid search: too many open-list entries");
        uint32_t bits;
        std::memcpy(&bits, &expected, sizeof bits);
        const uint64_t key = uint64_t{bits} << 32 | cells_.size();
        cells_.push_back(cell);
        size_t i = heap_.size();
        heap_.push_back(key);
        while (i > 0) {
            size_t parent = (i - 1) / kArity;
            if (heap_[parent] <= key) break;
            heap_[i] = heap_[parent];
            i = parent;
        }
        heap_[i] = key;
    }

    int32_t Pop() {
        const uint64_t top = heap_.front();
        const uint64_t last = heap_.back();
        heap_.pop_back();
        const size_t n = heap_.size();
        size_t i = 0;
        for (;;) {
            size_t first = kArity * i + 1;
            if (first >= n) break;
            size_t best = first;
            size_t end = std::min(first + kArity, n);
            for (size_t c = first + 1; c < end; ++c)
                if (heap_[c] < heap_[best]) best = c;
            if (last <= heap_[best]) break;
            heap_[i] = heap_[best];
            i = best;
        }
        if (n > 0) heap_[i] = last;
        return cells_[static_cast<uint32_t>(top)];
    }

private:
    static constexpr size_t kArity = 4;
    std::vector<uint64_t> heap_;
    std::vector<int32_t> cells_;  // by the number of entries added before
};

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
    OpenList open;
    std::vector<int64_t> moveSteps;  // each move as a change of cell index
};

Grid::Grid(int32_t dimX, int32_t dimY, float defaultCost)
    : DimX(dimX), DimY(dimY), DefaultCost(defaultCost) {
    if (dimX < 0 || dimY < 0 || int64_t{dimX} * dimY > kMaxCells)
        throw std::out_of_range("a grid of " + std::to_string(dimX) + " x " + std::to_string(dimY) +
                                " cells: no side may be negative, nor the grid larger than " +
                                std::to_string(kMaxCells) + " cells");
    if (!(defaultCost >= 1)) throw std::out_of_range(CostMessage(defaultCost));
    cells_.assign(static_cast<size_t>(dimX) * static_cast<size_t>(dimY), Cell{defaultCost, 0, 0});
}

std::vector<float> Grid::Weights() const {
    std::vector<float> out;
    out.reserve(cells_.size());
    for (const Cell& c : cells_) out.push_back(c.weight);
    return out;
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
    cells_[IndexOf(position)].weight = cost;
}

float Grid::GetCellCost(Position position) const {
    if (std::string outside = OutsideMessage(position); !outside.empty())
        throw std::out_of_range(outside);
    return cells_[IndexOf(position)].weight;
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

std::vector<Position> Grid::Search(Position start, Position end,
                                   std::span<const Offset> movementPattern) const {
    if (!scratch_) scratch_ = std::make_unique<Scratch>();
    Scratch& s = *scratch_;
    if (++s.stamp > kMaxStamp) {
        for (Cell& c : cells_) c.state = 0;
        s.stamp = 1;
    }
    const uint32_t stamp = s.stamp;
    s.open.Clear();
    s.moveSteps.clear();
    for (const Offset& move : movementPattern)
        s.moveSteps.push_back(move.X + int64_t{move.Y} * DimX);

    const int32_t startCell = static_cast<int32_t>(IndexOf(start));
    const int32_t endCell = static_cast<int32_t>(IndexOf(end));
    cells_[static_cast<size_t>(startCell)].cost = 0;
    cells_[static_cast<size_t>(startCell)].state = stamp << kStampShift | kNoMove;
    s.open.Push(startCell,
                static_cast<float>(std::abs(end.X - start.X) + std::abs(end.Y - start.Y)));
    while (!s.open.Empty()) {
        const int32_t cell = s.open.Pop();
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
            Cell& target = cells_[static_cast<size_t>(next)];
            if (target.weight == kInfinity) continue;
            const float newCost = cost + target.weight * move.Cost;
            const bool unreached = (target.state >> kStampShift) != stamp || target.cost <= 0;
            if (unreached || target.cost > newCost) {
                target.cost = newCost;
                target.state = stamp << kStampShift | m;
                s.open.Push(next, newCost + static_cast<float>(std::abs(end.X - nx) +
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
