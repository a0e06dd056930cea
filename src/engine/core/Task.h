#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "engine/core/AsyncOperation.h"

namespace engine {

class TaskRunner;

// What a suspended task waits for before the scheduler resumes it.
struct WaitState {
    enum class Kind { None, Seconds, NextFrame, EndOfFrame, Operation, Until };
    Kind kind = Kind::None;
    float until = 0;     // Seconds: scaled engine time to reach
    int sinceFrame = 0;  // NextFrame: frame in which the wait began
    std::shared_ptr<AsyncOperation> operation;
    std::function<bool()> predicate;
};

// A frame task: a C++20 coroutine resumed on the main thread by the engine's scheduler. A step
// ends with co_await of WaitForSeconds, NextFrame, EndOfFrame, a web request (any
// shared_ptr<AsyncOperation>), WaitUntil, or a nested Task, which runs to completion before
// the outer task goes on.
class Task {
public:
    struct promise_type {
        TaskRunner* runner = nullptr;
        std::exception_ptr error;
        Task get_return_object() {
            return Task(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : handle_(h) {}
    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Task() { Reset(); }

    explicit operator bool() const { return static_cast<bool>(handle_); }
    Handle Release() { return std::exchange(handle_, {}); }

    // Awaiting a task runs it as a nested step of the awaiting task.
    struct Awaiter {
        Handle child;
        explicit Awaiter(Handle h) : child(h) {}
        Awaiter(const Awaiter&) = delete;
        Awaiter& operator=(const Awaiter&) = delete;
        bool await_ready() const noexcept { return !child || child.done(); }
        void await_suspend(Handle parent);
        void await_resume();
        ~Awaiter();
    };
    Awaiter operator co_await() && { return Awaiter{Release()}; }

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

namespace detail {
// Awaiters record their wait in the runner of the awaiting coroutine.
struct WaitAwaiter {
    WaitState state;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h);
    void await_resume() const noexcept {}
};
}  // namespace detail

// Scaled seconds, like the engine's time.
inline detail::WaitAwaiter WaitForSeconds(float seconds) {
    detail::WaitAwaiter a;
    a.state.kind = WaitState::Kind::Seconds;
    a.state.until = seconds;  // made absolute on suspension
    return a;
}
inline detail::WaitAwaiter NextFrame() {
    detail::WaitAwaiter a;
    a.state.kind = WaitState::Kind::NextFrame;
    return a;
}
inline detail::WaitAwaiter EndOfFrame() {
    detail::WaitAwaiter a;
    a.state.kind = WaitState::Kind::EndOfFrame;
    return a;
}
inline detail::WaitAwaiter WaitUntil(std::function<bool()> predicate) {
    detail::WaitAwaiter a;
    a.state.kind = WaitState::Kind::Until;
    a.state.predicate = std::move(predicate);
    return a;
}
inline detail::WaitAwaiter WaitFor(std::shared_ptr<AsyncOperation> operation) {
    detail::WaitAwaiter a;
    a.state.kind = WaitState::Kind::Operation;
    a.state.operation = std::move(operation);
    return a;
}

// `co_await request;` for any shared_ptr to an AsyncOperation subtype.
template <class T>
requires std::is_base_of_v<AsyncOperation, T> detail::WaitAwaiter operator co_await(
    const std::shared_ptr<T>& operation) {
    return WaitFor(operation);
}

}  // namespace engine
