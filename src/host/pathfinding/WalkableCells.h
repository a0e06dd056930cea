#pragma once

#include <cstdint>
#include <vector>

#include "engine/grid/Position.h"
#include "host/pathfinding/MapText.h"

namespace host {

// The walkable cells of a map in map-text order (column by column, row by row), kept as one
// bit a cell with a count every 512 cells, so that a map of millions of cells does not hold a
// list of millions of positions for the rare random pick.
class WalkableCells {
public:
    WalkableCells() = default;
    explicit WalkableCells(const MapText& map);

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // The k-th walkable cell, k below size().
    engine::Position operator[](size_t k) const;

private:
    static constexpr size_t kWordsPerBlock = 8;

    int32_t sizeY_ = 0;
    size_t count_ = 0;
    std::vector<uint64_t> bits_;       // cell x * sizeY + y
    std::vector<uint32_t> blockFirst_;  // walkable cells before each block of 512
};

}  // namespace host
