#include "host/pathfinding/WalkableCells.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace host {

WalkableCells::WalkableCells(const MapText& map)
    : sizeY_(map.SizeY()),
      bits_((static_cast<size_t>(map.SizeX()) * static_cast<size_t>(map.SizeY()) + 63) / 64, 0) {
    blockFirst_.assign((bits_.size() + kWordsPerBlock - 1) / kWordsPerBlock, 0);
    map.ForEachFilled([&](int32_t x, int32_t y, bool walkable) {
        if (!walkable) return;
        const size_t cell =
            static_cast<size_t>(x) * static_cast<size_t>(sizeY_) + static_cast<size_t>(y);
        bits_[cell / 64] |= uint64_t{1} << (cell % 64);
    });
    for (size_t b = 0; b < blockFirst_.size(); ++b) {
        blockFirst_[b] = static_cast<uint32_t>(count_);
        const size_t end = std::min(bits_.size(), (b + 1) * kWordsPerBlock);
        for (size_t w = b * kWordsPerBlock; w < end; ++w)
            count_ += static_cast<size_t>(std::popcount(bits_[w]));
    }
}

engine::Position WalkableCells::operator[](size_t k) const {
    if (k >= count_) throw std::out_of_range("no walkable cell " + std::to_string(k));
    // The last block that starts at or before the k-th cell holds it.
    auto block = std::upper_bound(blockFirst_.begin(), blockFirst_.end(), k) - 1;
    size_t left = k - *block;
    size_t word = static_cast<size_t>(block - blockFirst_.begin()) * kWordsPerBlock;
    for (;; ++word) {
        const auto here = static_cast<size_t>(std::popcount(bits_[word]));
        if (left < here) break;
        left -= here;
    }
    uint64_t bits = bits_[word];
    for (; left > 0; --left) bits &= bits - 1;
    const size_t cell = word * 64 + static_cast<size_t>(std::countr_zero(bits));
    return {static_cast<int32_t>(cell / static_cast<size_t>(sizeY_)),
            static_cast<int32_t>(cell % static_cast<size_t>(sizeY_))};
}

}  // namespace host
