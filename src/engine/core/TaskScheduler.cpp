/*
 * Runs coroutine frame tasks as explicit stacks of handles, along with timed callbacks. On
 * suspension an awaiter records a wait or pushes a nested task in the TaskRunner, and Advance
 * reads that to either resume again or give control back to the frame. RunDue and RunEndOfFrame
 * resume the runners whose wait is over. Stopping and cancelling only set flags, because the task
 * concerned may be the one executing; Prune later drops the flagged entries.
 */
#include "engine/core/TaskScheduler.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

// --- awaiters --------------------------------------------------------------------------------

void Task::Awaiter::await_suspend(Handle parent) {
    TaskRunner* runner = parent.promise().runner;
    if (!runner) throw std::logic_error("a nested frame task was awaited outside the scheduler");
    child.promise().runner = runner;
    // The child is only queued here. Advance sees pushedChild once this suspension returns and
    // resumes the new top of the stack.
    runner->stack.push_back(child);
    runner->pushedChild = true;
}

// Runs when the awaiting task resumes, after Advance has popped the finished child. The child's
// exception surfaces at the co_await, where the awaiting task can catch it.
void Task::Awaiter::await_resume() {
    if (child && child.promise().error) std::rethrow_exception(child.promise().error);
}

Task::Awaiter::~Awaiter() {
    // The awaiting frame owns its nested task; destroying the outermost frame unwinds them all.
    if (child) child.destroy();
}

void detail::WaitAwaiter::await_suspend(Task::Handle h) {
    TaskRunner* runner = h.promise().runner;
    if (!runner) throw std::logic_error("a frame task waited outside the scheduler");
    Engine* engine = runner->engine;
    runner->wait = state;
    // Turns the duration into an absolute time: a wait of 2 seconds begun at time 10 is due at 12.
    if (state.kind == WaitState::Kind::Seconds) runner->wait.until = engine->time + state.until;
    if (state.kind == WaitState::Kind::NextFrame) runner->wait.sinceFrame = engine->frameCount;
}

TaskRunner::~TaskRunner() {
    // Destroying only the outermost frame is enough: each nested frame belongs to an Awaiter
    // inside its parent's frame, so destroying the others here would free them twice.
    if (!stack.empty()) stack.front().destroy();
}

bool TaskHandle::IsRunning() const {
    auto r = runner_.lock();
    return r && !r->finished;
}

void TaskHandle::Stop() {
    if (auto r = runner_.lock()) r->finished = true;
}

// --- scheduler -------------------------------------------------------------------------------

TaskScheduler::~TaskScheduler() {
    // Ends the task frames while invocations_ still exists; implicit member destruction would take
    // invocations_ first.
    runners_.clear();
}

TaskHandle TaskScheduler::Start(Task task, std::string name, Object* owner) {
    if (!task) throw std::invalid_argument("frame task '" + name + "' has no body");
    auto runner = std::make_shared<TaskRunner>();
    runner->engine = &engine_;
    runner->name = std::move(name);
    if (owner) {
        runner->owner = owner->shared_from_this();
        runner->hasOwner = true;
    }
    Task::Handle h = task.Release();
    // Must be set before the first resume, since awaiters find their runner through the promise.
    h.promise().runner = runner.get();
    runner->stack.push_back(h);
    runners_.push_back(runner);
    Advance(runner);
    return TaskHandle(runner);
}

void TaskScheduler::Advance(const std::shared_ptr<TaskRunner>& runner) {
    while (!runner->finished && !runner->stack.empty()) {
        Task::Handle h = runner->stack.back();
        // Cleared before resuming because the resumed step writes its next wait here; clearing
        // afterwards would erase it.
        runner->wait = {};
        runner->pushedChild = false;
        h.resume();
        // A task stopped during its own step goes no further, even if it has just pushed a child,
        // and an error from that step is not logged.
        if (runner->finished) return;
        if (h.done()) {
            // Nothing awaits the outermost task, so its error is logged here instead of being
            // rethrown.
            if (runner->stack.size() == 1) {
                runner->finished = true;
                if (auto error = h.promise().error) {
                    try {
                        std::rethrow_exception(error);
                    } catch (const std::exception& e) {
                        Log::Error("frame task '" + runner->name + "' failed: " + e.what());
                    } catch (...) {
                        Log::Error("frame task '" + runner->name + "' failed");
                    }
                }
                return;
            }
            runner->stack.pop_back();  // the awaiting frame still owns it and reads its error
            continue;
        }
        if (runner->pushedChild) continue;
        return;
    }
}

bool TaskScheduler::OwnerGone(const TaskRunner& runner) const {
    // An expired weak pointer and one never set both lock to null; hasOwner tells a lost owner
    // from a task that never had one.
    if (!runner.hasOwner) return false;
    auto owner = runner.owner.lock();
    return !owner || owner->IsDestroyed();
}

bool TaskScheduler::IsDue(const TaskRunner& runner) const {
    const WaitState& w = runner.wait;
    switch (w.kind) {
        case WaitState::Kind::None:
            return true;
        case WaitState::Kind::Seconds:
            return engine_.time >= w.until;
        case WaitState::Kind::NextFrame:
            // Strictly greater, so a wait begun in frame 7 is not due before frame 8, even if the
            // due check runs later in frame 7.
            return engine_.frameCount > w.sinceFrame;
        case WaitState::Kind::EndOfFrame:
            return false;
        case WaitState::Kind::Operation:
            return !w.operation || w.operation->IsDone();
        case WaitState::Kind::Until:
            return !w.predicate || w.predicate();
    }
    return false;
}

void TaskScheduler::RunDue() {
    // Iterates over a copy because a resumed task may start others, and growing runners_ would
    // invalidate the iterators. Tasks added during the pass are not visited by it.
    auto runners = runners_;
    for (auto& r : runners) {
        if (r->finished) continue;
        if (OwnerGone(*r)) {
            r->finished = true;
            continue;
        }
        if (IsDue(*r)) Advance(r);
    }

    auto invocations = invocations_;
    for (auto& inv : invocations) {
        if (inv->cancelled) continue;
        if (inv->hasOwner) {
            auto owner = inv->owner.lock();
            if (!owner || owner->IsDestroyed()) {
                inv->cancelled = true;
                continue;
            }
        }
        if (engine_.time < inv->due) continue;
        // Rescheduled before the call, so a cancel made inside fn holds. The next time counts from
        // the previous due time, which avoids drift, and one pass makes at most one call: due 1.0
        // with interval 0.5 at time 2.2 calls once and moves due to 1.5, leaving the rest to later
        // passes.
        if (inv->interval > 0)
            inv->due += inv->interval;
        else
            inv->cancelled = true;
        try {
            inv->fn();
        } catch (const std::exception& e) {
            Log::Error("invocation '" + inv->name + "' failed: " + e.what());
        }
    }
    Prune();
}

void TaskScheduler::RunEndOfFrame() {
    // Each runner is visited once, so a task that waits for the end of frame again resumes in the
    // next call, not in this one.
    auto runners = runners_;
    for (auto& r : runners)
        if (!r->finished && r->wait.kind == WaitState::Kind::EndOfFrame) {
            if (OwnerGone(*r))
                r->finished = true;
            else
                Advance(r);
        }
    Prune();
}

void TaskScheduler::Prune() {
    std::erase_if(runners_, [](const auto& r) { return r->finished; });
    std::erase_if(invocations_, [](const auto& i) { return i->cancelled; });
}

namespace {
template <class T>
bool Matches(const T& item, const std::string& name, Object* owner) {
    if (item.name != name) return false;
    if (!owner) return true;
    return item.hasOwner && item.owner.lock().get() == owner;
}
}  // namespace

void TaskScheduler::Stop(const std::string& name, Object* owner) {
    for (auto& r : runners_)
        if (Matches(*r, name, owner)) r->finished = true;
}

// Unlike Stop, this also cancels invocations. A null owner matches everything, owned or not.
void TaskScheduler::StopAll(Object* owner) {
    for (auto& r : runners_) {
        if (owner && !(r->hasOwner && r->owner.lock().get() == owner)) continue;
        r->finished = true;
    }
    for (auto& inv : invocations_)
        if (!owner || (inv->hasOwner && inv->owner.lock().get() == owner)) inv->cancelled = true;
}

bool TaskScheduler::IsRunning(const std::string& name) const {
    return std::any_of(runners_.begin(), runners_.end(),
                       [&](const auto& r) { return !r->finished && r->name == name; });
}

size_t TaskScheduler::RunningCount() const {
    return std::count_if(runners_.begin(), runners_.end(),
                         [](const auto& r) { return !r->finished; });
}

void TaskScheduler::InvokeRepeating(std::string name, Object* owner, float delay, float interval,
                                    std::function<void()> fn) {
    auto inv = std::make_shared<Invocation>();
    inv->name = std::move(name);
    if (owner) {
        inv->owner = owner->shared_from_this();
        inv->hasOwner = true;
    }
    inv->due = engine_.time + delay;
    inv->interval = interval;
    inv->fn = std::move(fn);
    invocations_.push_back(std::move(inv));
}

void TaskScheduler::CancelInvoke(const std::string& name, Object* owner) {
    for (auto& inv : invocations_)
        if (Matches(*inv, name, owner)) inv->cancelled = true;
}

bool TaskScheduler::IsInvoking(const std::string& name, Object* owner) const {
    return std::any_of(invocations_.begin(), invocations_.end(), [&](const auto& inv) {
        return !inv->cancelled && Matches(*inv, name, owner);
    });
}

}  // namespace engine
