#include "engine/grid/Grid.h"

#include <algorithm>
#include <bit>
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

// A cell's state: the stamp of the search that last reached it in the high byte, the index of
// the move that reached it in the low one.
constexpr uint32_t kMoveBits = 8;
constexpr uint32_t kNoMove = (1u << kMoveBits) - 1;
constexpr uint32_t kMaxStamp = (1u << (16 - kMoveBits)) - 1;

// Divides cell indices by the grid's width with a multiplication: a search splits every cell
// it expands into column and row, and a hardware division would cost more than the rest of
// the step. Exact for every 32-bit dividend and divisor (the high half of the product with
// the rounded-up reciprocal).
class Divider {
public:
    explicit Divider(uint32_t d) : d_(d), m_(d > 1 ? UINT64_MAX / d + 1 : 0) {}
    uint32_t Quotient(uint32_t n) const {
        if (d_ <= 1) return n;
        return static_cast<uint32_t>((static_cast<unsigned __int128>(m_) * n) >> 64);
    }

private:
    uint32_t d_;
    uint64_t m_;
};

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
    passable_.assign(((static_cast<size_t>(dimX) + 2) * (static_cast<size_t>(dimY) + 2) + 63) / 64,
                     0);
    if (defaultCost != kInfinity)
        for (int32_t y = 0; y < dimY; ++y)
            for (int32_t x = 0; x < dimX; ++x) SetPassable({x, y}, true);
    if (IsWhole(defaultCost))
        largestWholeWeight_ = defaultCost;
    else
        fractionalWeights_ = weights_.size();
}

Grid::~Grid() = default;

void Grid::SetPassable(Position p, bool passable) {
    const size_t bit = PassableBit(p);
    const uint64_t mask = uint64_t{1} << (bit & 63);
    passable_[bit >> 6] = passable ? passable_[bit >> 6] | mask : passable_[bit >> 6] & ~mask;
}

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
    SetPassable(position, cost != kInfinity);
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
    double highest = largestWholeWeight_ * dearest * static_cast<double>(weights_.size()) +
                     static_cast<double>(DimX) + static_cast<double>(DimY);
    double span = largestWholeWeight_ * dearest + farthest;
    if (highest >= kExactLimit || span > kMaxBucketSpan || span < 1) return 0;
    return static_cast<uint32_t>(span);
}

std::vector<Position> Grid::Search(Position start, Position end,
                                   std::span<const Offset> movementPattern) const {
    if (!scratch_) scratch_ = std::make_unique<Scratch>();
    Scratch& s = *scratch_;
    if (records_.empty()) records_.assign(weights_.size(), Record{0, 0});
    if (++s.stamp > kMaxStamp) {
        for (Record& r : records_) r.state = 0;
        s.stamp = 1;
    }
    s.moveSteps.clear();
    for (const Offset& move : movementPattern)
        s.moveSteps.push_back(move.X + int64_t{move.Y} * DimX);
    if (uint32_t span = BucketSpan(movementPattern)) {
        if (std::vector<Position> route = OpenGroundRoute(start, end, movementPattern);
            !route.empty())
            return route;
        s.buckets.Clear(span);
        return Run(s.buckets, start, end, movementPattern);
    }
    s.heap.Clear();
    return Run(s.heap, start, end, movementPattern);
}

template <class OpenList>
std::vector<Position> Grid::Run(OpenList& open, Position start, Position end,
                                std::span<const Offset> movementPattern) const {
    const bool near =
        movementPattern.size() <= 64 &&
        std::all_of(movementPattern.begin(), movementPattern.end(),
                    [](const Offset& m) { return std::abs(m.X) <= 1 && std::abs(m.Y) <= 1; });
    return near ? Run<true>(open, start, end, movementPattern)
                : Run<false>(open, start, end, movementPattern);
}

template <bool kNear, class OpenList>
std::vector<Position> Grid::Run(OpenList& open, Position start, Position end,
                                std::span<const Offset> movementPattern) const {
    const uint32_t stamp = scratch_->stamp << kMoveBits;
    const int32_t startCell = static_cast<int32_t>(IndexOf(start));
    const int32_t endCell = static_cast<int32_t>(IndexOf(end));
    const Divider byRow(static_cast<uint32_t>(DimX));
    Record* const records = records_.data();
    const float* const weights = weights_.data();
    const uint64_t* const passable = passable_.data();
    // Every cell that may be entered costs 1 (costs are at least 1, and none is larger or
    // fractional): the weight need not be read.
    const bool unit = fractionalWeights_ == 0 && largestWholeWeight_ == 1;
    const int64_t paddedRow = int64_t{DimX} + 2;
    const auto moves = static_cast<uint32_t>(movementPattern.size());
    const size_t cells = weights_.size();
    int64_t bitSteps[kNear ? 64 : 1];
    if constexpr (kNear)
        for (uint32_t m = 0; m < moves; ++m)
            bitSteps[m] = movementPattern[m].X + movementPattern[m].Y * paddedRow;
    auto Consider = [&](int32_t next, int32_t nx, int32_t ny, float newCost, uint32_t m) {
        Record& target = records[next];
        const bool unreached = (target.state & ~kNoMove) != stamp || target.cost <= 0;
        if (unreached || target.cost > newCost) {
            target = {newCost, static_cast<uint16_t>(stamp | m)};
            // The cell just reached is often the next one expanded (along a corridor the
            // expected cost stays the same), and its neighbours above and below lie a row away,
            // in memory this search has mostly not touched yet: asking for them now lets that
            // wait overlap the rest of this expansion.
            if constexpr (kNear) {
                const size_t row = static_cast<size_t>(DimX);
                const auto n = static_cast<size_t>(next);
                const size_t above = n >= row ? n - row : n;
                const size_t below = n + row < cells ? n + row : n;
                if (!unit) {
                    __builtin_prefetch(weights + above);
                    __builtin_prefetch(weights + below);
                }
                __builtin_prefetch(records + above);
                __builtin_prefetch(records + below);
            }
            open.Push(next,
                      newCost + static_cast<float>(std::abs(end.X - nx) + std::abs(end.Y - ny)));
        }
    };
    records[startCell] = {0, static_cast<uint16_t>(stamp | kNoMove)};
    open.Push(startCell, static_cast<float>(std::abs(end.X - start.X) + std::abs(end.Y - start.Y)));
    while (!open.Empty()) {
        const auto [cell, expected] = open.Pop();
        if (cell == endCell) return Route(start, startCell, endCell);
        const int32_t y = static_cast<int32_t>(byRow.Quotient(static_cast<uint32_t>(cell)));
        const int32_t x = cell - y * DimX;
        const float cost = records[cell].cost;
        // An entry left behind by a later improvement: the improved one came out first, as its
        // expected cost is lower, so the cell was expanded at the cost it has now and every
        // neighbour already holds a cost no higher than this would give.
        if (expected != cost + static_cast<float>(std::abs(end.X - x) + std::abs(end.Y - y)))
            continue;
        if constexpr (kNear) {
            // Which neighbours may be entered, all at once and without a branch: on a map of
            // walls that is a coin toss the processor would often guess wrong, move by move.
            const int64_t bitHere = (x + 1) + (y + 1) * paddedRow;
            uint64_t enterable = 0;
            for (uint32_t m = 0; m < moves; ++m) {
                const auto bit = static_cast<uint64_t>(bitHere + bitSteps[m]);
                enterable |= (passable[bit >> 6] >> (bit & 63) & 1) << m;
            }
            for (; enterable != 0; enterable &= enterable - 1) {
                const auto m = static_cast<uint32_t>(std::countr_zero(enterable));
                const Offset& move = movementPattern[m];
                const int32_t nx = x + move.X;
                const int32_t ny = y + move.Y;
                const int32_t next = nx + ny * DimX;
                const float weight = unit ? 1.0f : weights[next];
                Consider(next, nx, ny, cost + weight * move.Cost, m);
            }
            continue;
        }
        for (uint32_t m = 0; m < moves; ++m) {
            const Offset& move = movementPattern[m];
            const int32_t nx = x + move.X;
            const int32_t ny = y + move.Y;
            if (nx < 0 || nx >= DimX || ny < 0 || ny >= DimY) continue;
            const int32_t next = nx + ny * DimX;
            const float weight = weights[next];
            if (weight == kInfinity) continue;
            Consider(next, nx, ny, cost + weight * move.Cost, m);
        }
    }
    return {};
}

// With whole costs (the bucket case) the search is exact and its estimate consistent. When
// every cell of the rectangle spanned by start and end costs 1, the least a cell may, each
// of them is reached first by a route inside the rectangle, at the least cost any route
// could have, and nothing from outside improves on it. Inside, the search expands layer by
// layer of equal step count, first-in first-out; of the two moves towards end, the one the
// pattern tries first (F) pushes first, so every layer comes out in the order of falling
// F-steps, and a cell with S-steps is first reached from the cell one S-step back. Followed
// back from end, that is every S-step, then every F-step: the route makes all its F-steps
// first.
std::vector<Position> Grid::OpenGroundRoute(Position start, Position end,
                                            std::span<const Offset> movementPattern) const {
    if (movementPattern.size() != 4) return {};
    int toward[2] = {-1, -1};  // pattern index of the unit move towards end in x, in y
    const int stepX = end.X > start.X ? 1 : -1, stepY = end.Y > start.Y ? 1 : -1;
    unsigned seen = 0;
    for (size_t m = 0; m < movementPattern.size(); ++m) {
        const Offset& move = movementPattern[m];
        if (move.Cost != movementPattern[0].Cost || std::abs(move.X) + std::abs(move.Y) != 1)
            return {};
        const unsigned bit = move.X ? (move.X > 0 ? 1u : 2u) : (move.Y > 0 ? 4u : 8u);
        if (seen & bit) return {};
        seen |= bit;
        if (move.X == stepX) toward[0] = static_cast<int>(m);
        if (move.Y == stepY) toward[1] = static_cast<int>(m);
    }
    const int32_t x0 = std::min(start.X, end.X), x1 = std::max(start.X, end.X);
    const int32_t y0 = std::min(start.Y, end.Y), y1 = std::max(start.Y, end.Y);
    for (int32_t y = y0; y <= y1; ++y) {
        const float* row = weights_.data() + IndexOf({0, y});
        for (int32_t x = x0; x <= x1; ++x)
            if (row[x] != 1.0f) return {};
    }
    std::vector<Position> route;
    route.reserve(static_cast<size_t>(x1 - x0) + static_cast<size_t>(y1 - y0) + 1);
    Position at = start;
    route.push_back(at);
    auto walk = [&](bool alongX) {
        if (alongX)
            while (at.X != end.X) route.push_back(at = {at.X + stepX, at.Y});
        else
            while (at.Y != end.Y) route.push_back(at = {at.X, at.Y + stepY});
    };
    const bool xFirst = toward[0] < toward[1];
    walk(xFirst);
    walk(!xFirst);
    return route;
}

std::vector<Position> Grid::Route(Position start, int32_t startCell, int32_t endCell) const {
    std::vector<Position> route;
    const Divider byRow(static_cast<uint32_t>(DimX));
    for (int64_t c = endCell; c != startCell;) {
        const auto y = static_cast<int32_t>(byRow.Quotient(static_cast<uint32_t>(c)));
        route.push_back({static_cast<int32_t>(c - int64_t{y} * DimX), y});
        c -= scratch_->moveSteps[records_[static_cast<size_t>(c)].state & kNoMove];
    }
    route.push_back(start);
    std::reverse(route.begin(), route.end());
    return route;
}

}  // namespace engine
