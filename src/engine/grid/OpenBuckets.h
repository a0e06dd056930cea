#pragma once

#include <cstdint>
#include <vector>

#include "engine/grid/OpenEntry.h"

namespace engine {

// An open list for searches whose expected costs are whole numbers that never fall below the
// smallest one waiting and never rise more than `span` above it: one first-in, first-out queue
// per cost, in a ring. It hands out entries in the same order as OpenHeap (by cost, the first
// added first among equal ones) at constant cost per entry.
class OpenBuckets {
public:
    // `span`: how far above the smallest waiting cost a new entry may land.
    void Clear(uint32_t span) {
        size_t size = 1;
        while (size <= span) size *= 2;
        if (buckets_.size() != size) buckets_.assign(size, Bucket{});
        for (Bucket& b : buckets_) b.Reset();
        mask_ = size - 1;
        waiting_ = 0;
        lowest_ = UINT32_MAX;
    }
    bool Empty() const { return waiting_ == 0; }

    // Kept in the search's loop: it runs for every cell a search reaches, and on its own the
    // compiler makes it a call that costs as much as the push.
    [[gnu::always_inline]] void Push(int32_t cell, float expected) {
        const auto cost = static_cast<uint32_t>(expected);
        // Only the first entry can cost less than the last one taken.
        if (cost < lowest_) lowest_ = cost;
        buckets_[cost & mask_].cells.push_back(cell);
        ++waiting_;
    }

    OpenEntry Pop() {
        Bucket* b = &buckets_[lowest_ & mask_];
        while (b->head == b->cells.size()) {
            b->Reset();
            b = &buckets_[++lowest_ & mask_];
        }
        --waiting_;
        return {b->cells[b->head++], static_cast<float>(lowest_)};
    }

private:
    struct Bucket {
        std::vector<int32_t> cells;
        size_t head = 0;
        void Reset() {
            cells.clear();
            head = 0;
        }
    };
    std::vector<Bucket> buckets_;
    size_t mask_ = 0;
    size_t waiting_ = 0;
    uint32_t lowest_ = UINT32_MAX;  // no waiting entry costs less; the last one taken did
};

}  // namespace engine
