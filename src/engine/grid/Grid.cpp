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

// The open list of a search: a binary heap that hands out entries in exactly the order of a
// list kept sorted by expected cost, where a new entry goes after every entry of lower or equal
// cost. Each entry's key holds the expected cost in its high half and the number of entries
// added before it in its low half, so equal costs come out first-in, first-out. Expected costs
// are never negative, and the bits of non-negative floats order like the floats themselves.
class OpenList {
public:
    struct Entry {
        uint64_t key;
        int32_t cell;
    };

    void Clear() {
        heap_.clear();
        added_ = 0;
    }
    bool Empty() const { return heap_.empty(); }

    void Push(int32_t cell, float expected) {
        if (added_ == UINT32_MAX)
            throw std::length_error("grid search: too many open-list entries");
        uint32_t bits;
        std::memcpy(&bits, &expected, sizeof bits);
        Entry e{(uint64_t{bits} << 32) | added_++, cell};
        size_t i = heap_.size();
        heap_.push_back(e);
        while (i > 0) {
            size_t parent = (i - 1) / 2;
            if (heap_[parent].key <= e.key) break;
            heap_[i] = heap_[parent];
            i = parent;
        }
        heap_[i] = e;
    }

    int32_t Pop() {
        int32_t top = heap_.front().cell;
        Entry last = heap_.back();
        heap_.pop_back();
        size_t n = heap_.size();
        if (n == 0) return top;
        size_t i = 0;
        for (;;) {
            size_t child = 2 * i + 1;
            if (child >= n) break;
            if (child + 1 < n && heap_[child + 1].key < heap_[child].key) ++child;
            if (last.key <= heap_[child].key) break;
            heap_[i] = heap_[child];
            i = child;
        }
        heap_[i] = last;
        return top;
    }

private:
    std::vector<Entry> heap_;
    uint32_t added_ = 0;
};

std::string FormatCost(float cost) {
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, cost);
    return std::string(buffer, error == std::errc() ? end : buffer);
}

}  // namespace

// Per cell: the recorded cost (0 or less: not reached) and predecessor of this search, valid
// only while `stamp` is the search's, so that a search never clears the whole grid.
struct Grid::Scratch {
    struct Cell {
        float cost;
        int32_t from;
        uint32_t stamp;
        // Expanded since its cost last changed: expanding it again could improve nothing.
        bool expanded;
    };
    std::vector<Cell> cells;
    uint32_t stamp = 0;
    OpenList open;

    void Begin(size_t count) {
        if (cells.size() != count || ++stamp == 0) {
            cells.assign(count, Cell{0, -1, 0, false});
            stamp = 1;
        }
        open.Clear();
    }
    Cell& At(int32_t i) {
        Cell& c = cells[static_cast<size_t>(i)];
        if (c.stamp != stamp) c = Cell{0, -1, stamp, false};
        return c;
    }
};

Grid::Grid(int32_t dimX, int32_t dimY, float defaultCost)
    : DimX(dimX), DimY(dimY), DefaultCost(defaultCost) {
    if (dimX < 0 || dimY < 0 || int64_t{dimX} * dimY > kMaxCells)
        throw std::out_of_range("a grid of " + std::to_string(dimX) + " x " + std::to_string(dimY) +
                                " cells: no side may be negative, nor the grid larger than " +
                                std::to_string(kMaxCells) + " cells");
    if (!(defaultCost >= 1)) throw std::out_of_range(CostMessage(defaultCost));
    weights_.assign(static_cast<size_t>(dimX) * static_cast<size_t>(dimY), defaultCost);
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
    weights_[static_cast<size_t>(position.X) + static_cast<size_t>(position.Y) * DimX] = cost;
}

float Grid::GetCellCost(Position position) const {
    if (std::string outside = OutsideMessage(position); !outside.empty())
        throw std::out_of_range(outside);
    return weights_[static_cast<size_t>(position.X) + static_cast<size_t>(position.Y) * DimX];
}

std::vector<Position> Grid::GetPath(Position start, Position end,
                                    std::span<const Offset> movementPattern) const {
    if (std::string outside = OutsideMessage(end); !outside.empty())
        throw std::out_of_range(outside);
    if (GetCellCost(end) == kInfinity) return {};
    if (start == end) return {start};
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
    s.Begin(weights_.size());
    const int32_t startCell = start.X + start.Y * DimX;
    const int32_t endCell = end.X + end.Y * DimX;
    s.At(startCell);
    s.open.Push(startCell,
                static_cast<float>(std::abs(end.X - start.X) + std::abs(end.Y - start.Y)));
    while (!s.open.Empty()) {
        const int32_t cell = s.open.Pop();
        if (cell == endCell) {
            std::vector<Position> route;
            for (int32_t c = endCell; c != startCell; c = s.cells[static_cast<size_t>(c)].from)
                route.push_back({c % DimX, c / DimX});
            route.push_back(start);
            std::reverse(route.begin(), route.end());
            return route;
        }
        Scratch::Cell& current = s.cells[static_cast<size_t>(cell)];
        // An entry left behind by a later improvement: its cell was expanded since at the cost
        // it has now, so every neighbour already holds a cost no higher than this would give.
        if (current.expanded) continue;
        current.expanded = true;
        const float cost = current.cost;
        const int32_t x = cell % DimX;
        const int32_t y = cell / DimX;
        for (const Offset& move : movementPattern) {
            const int32_t nx = x + move.X;
            const int32_t ny = y + move.Y;
            if (nx < 0 || nx >= DimX || ny < 0 || ny >= DimY) continue;
            const int32_t next = nx + ny * DimX;
            const float weight = weights_[static_cast<size_t>(next)];
            if (weight == kInfinity) continue;
            const float newCost = cost + weight * move.Cost;
            Scratch::Cell& target = s.At(next);
            if (target.cost <= 0 || target.cost > newCost) {
                target.cost = newCost;
                target.from = cell;
                target.expanded = false;
                s.open.Push(next, newCost + static_cast<float>(std::abs(end.X - nx) +
                                                               std::abs(end.Y - ny)));
            }
        }
    }
    return {};
}

}  // namespace engine
