#include "host/net/ReadCopies.h"

namespace host {

std::shared_ptr<const std::vector<uint8_t>> ReadCopies::Copy(std::span<const uint8_t> bytes) {
    std::unique_ptr<std::vector<uint8_t>> copy;
    {
        std::lock_guard hold(lock_);
        if (!free_.empty()) {
            copy = std::move(free_.back());
            free_.pop_back();
        }
    }
    if (!copy) copy = std::make_unique<std::vector<uint8_t>>();
    copy->assign(bytes.begin(), bytes.end());
    // The copy keeps the pool alive: messages may outlive the socket that read them.
    return std::shared_ptr<const std::vector<uint8_t>>(
        copy.release(), [pool = shared_from_this()](const std::vector<uint8_t>* p) {
            pool->GiveBack(const_cast<std::vector<uint8_t>*>(p));
        });
}

void ReadCopies::GiveBack(std::vector<uint8_t>* copy) {
    std::unique_ptr<std::vector<uint8_t>> owned(copy);
    std::lock_guard hold(lock_);
    if (free_.size() < kKept) free_.push_back(std::move(owned));
}

}  // namespace host
