#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/core/Value.h"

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

// Scripts cannot make timer records, only hand back one the host gave them.
template <>
struct engine::ValueTraits<std::shared_ptr<host::TimerInfo>> {
    static constexpr const char* kName = "TimerInfo";
    static Value To(const std::shared_ptr<host::TimerInfo>& v) {
        return v ? Value::Opaque(v) : Value();
    }
    static std::shared_ptr<host::TimerInfo> From(const Value& v) {
        if (v.IsOpaque())
            if (const auto* t = std::any_cast<std::shared_ptr<host::TimerInfo>>(&v.AsOpaque()))
                return *t;
        throw std::invalid_argument(std::string("expected a timer record, got ") +
                                    (v.IsNil() ? "nothing" : v.KindName()));
    }
    static bool Accepts(const Value& v) {
        return v.IsOpaque() && v.AsOpaque().type() == typeid(std::shared_ptr<host::TimerInfo>);
    }
};
