#pragma once

#include <algorithm>
#include <cstdlib>
#include <span>
#include <stdexcept>
#include <vector>

#include "engine/grid/Grid.h"

namespace gridtest {

// The weighted search exactly as its rules read, with the open list kept as a sorted list:
// a new entry goes after every entry of lower or equal expected cost, the first entry is taken,
// cells are never closed. Slow on purpose; the production search must match it route for route.
// How a new entry finds its place: by walking the list from its front, as the rule reads, or
// by binary search; the order is the same.
enum class Insertion { Scan, BinarySearch };

// `weights` are the grid's cell costs, cell (x, y) at x + y * dimX.
inline std::vector<engine::Position> SortedListSearch(
    const std::vector<float>& weights, int dimX, int dimY, engine::Position start,
    engine::Position end, std::span<const engine::Offset> pattern,
    Insertion insertion = Insertion::BinarySearch) {
    using engine::Position;
    if (end.X < 0 || end.X >= dimX || end.Y < 0 || end.Y >= dimY)
        throw std::out_of_range("end outside the grid");
    if (weights[end.X + end.Y * dimX] == engine::Grid::kInfinity) return {};
    if (start == end) return {start};

    struct Entry {
        float expected;
        int cell;
    };
    std::vector<float> cost(weights.size(), 0);
    std::vector<int> from(weights.size(), -1);
    std::vector<Entry> open;
    size_t head = 0;  // entries before it have been taken
    auto add = [&](int cell, float expected) {
        auto at = open.begin() + static_cast<std::ptrdiff_t>(head);
        if (insertion == Insertion::Scan)
            while (at != open.end() && at->expected <= expected) ++at;
        else
            at = std::upper_bound(at, open.end(), expected,
                                  [](float e, const Entry& entry) { return e < entry.expected; });
        open.insert(at, Entry{expected, cell});
    };
    const int startCell = start.X + start.Y * dimX, endCell = end.X + end.Y * dimX;
    add(startCell, static_cast<float>(std::abs(end.X - start.X) + std::abs(end.Y - start.Y)));
    while (head < open.size()) {
        const int cell = open[head++].cell;
        if (head > 4096 && 2 * head > open.size()) {
            open.erase(open.begin(), open.begin() + static_cast<std::ptrdiff_t>(head));
            head = 0;
        }
        if (cell == endCell) {
            std::vector<Position> route;
            for (int c = endCell; c != startCell; c = from[c])
                route.push_back({c % dimX, c / dimX});
            route.push_back(start);
            std::reverse(route.begin(), route.end());
            return route;
        }
        const int x = cell % dimX, y = cell / dimX;
        for (const engine::Offset& move : pattern) {
            const int nx = x + move.X, ny = y + move.Y;
            if (nx < 0 || nx >= dimX || ny < 0 || ny >= dimY) continue;
            const int next = nx + ny * dimX;
            if (weights[next] == engine::Grid::kInfinity) continue;
            const float newCost = cost[cell] + weights[next] * move.Cost;
            if (cost[next] <= 0 || cost[next] > newCost) {
                cost[next] = newCost;
                from[next] = cell;
                add(next,
                    newCost + static_cast<float>(std::abs(end.X - nx) + std::abs(end.Y - ny)));
            }
        }
    }
    return {};
}

}  // namespace gridtest
