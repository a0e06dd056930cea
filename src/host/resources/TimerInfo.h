#pragma once

#include <cstdint>
#include <functional>
#include <utility>

namespace host {

// One timer record: its owner keeps it and hands the same record to the timer manager, so both
// share it.
struct TimerInfo {
    explicit TimerInfo(std::function<void()> callback) : callback(std::move(callback)) {}

    // Callbacks received so far; the owner may reset it.
    int64_t tick = 0;
    bool stop = false;
    // Marked for removal at the end of a tick. The underscore only because "delete" is a C++
    // keyword.
    bool delete_ = false;
    std::function<void()> callback;
};

}  // namespace host
