#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "engine/grid/OpenEntry.h"

namespace engine {

// An open list for any costs: a heap that hands out entries in exactly the order of a list kept
// sorted by expected cost, where a new entry goes after every entry of lower or equal cost.
// Each key holds the expected cost in its high half and the number of entries added before it
// in its low half, so equal costs come out first-in, first-out. Expected costs are never
// negative, and the bits of non-negative floats order like the floats themselves. The cells
// wait beside the heap, by that number, which keeps heap entries to one word; four children a
// node halve the depth a removal walks down.
class OpenHeap {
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

    OpenEntry Pop() {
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
        const auto bits = static_cast<uint32_t>(top >> 32);
        float expected;
        std::memcpy(&expected, &bits, sizeof expected);
        return {cells_[static_cast<uint32_t>(top)], expected};
    }

private:
    static constexpr size_t kArity = 4;
    std::vector<uint64_t> heap_;
    std::vector<int32_t> cells_;  // by the number of entries added before
};

}  // namespace engine
