#include "host/net/MessageBatch.h"

namespace host {

void MessageBatch::Return::operator()(MessageBatch* batch) const {
    if (pool)
        pool->GiveBack(batch);
    else
        delete batch;
}

MessageBatch::Ptr MessageBatch::Pool::Take() {
    std::unique_ptr<MessageBatch> batch;
    {
        std::lock_guard hold(lock_);
        if (!free_.empty()) {
            batch = std::move(free_.back());
            free_.pop_back();
        }
    }
    if (!batch) batch = std::make_unique<MessageBatch>();
    batch->frames.clear();
    batch->delivered = 0;
    return Ptr(batch.release(), Return{shared_from_this()});
}

void MessageBatch::Pool::GiveBack(MessageBatch* batch) {
    std::unique_ptr<MessageBatch> owned(batch);
    std::lock_guard hold(lock_);
    if (free_.size() < kKept) free_.push_back(std::move(owned));
}

}  // namespace host
