#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace host {

// The copies of received bytes that messages travel in from the socket's io thread to the
// main thread. A copy is made on one thread and released on the other; through the allocator
// that costs a lock on the io thread's arena and, as the arena shrinks and grows again, fresh
// pages for every read. Released copies come back here instead and are filled again.
class ReadCopies : public std::enable_shared_from_this<ReadCopies> {
public:
    static std::shared_ptr<ReadCopies> Create() { return std::shared_ptr<ReadCopies>(new ReadCopies); }

    // A copy of `bytes` that returns here when its last holder lets go.
    std::shared_ptr<const std::vector<uint8_t>> Copy(std::span<const uint8_t> bytes);

private:
    ReadCopies() = default;
    void GiveBack(std::vector<uint8_t>* copy);

    // Enough for the copies of several frames' worth of reads in flight; any beyond go back
    // to the allocator.
    static constexpr size_t kKept = 64;
    std::mutex lock_;
    std::vector<std::unique_ptr<std::vector<uint8_t>>> free_;
};

}  // namespace host
