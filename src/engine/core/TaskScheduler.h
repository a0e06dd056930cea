#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Task.h"

namespace engine {

class Engine;
class Component;

// One started frame task: its coroutine stack (outermost first) and what the innermost waits for.
class TaskRunner {
public:
    Engine* engine = nullptr;
    std::string name;
    std::weak_ptr<Object> owner;
    bool hasOwner = false;
    std::vector<Task::Handle> stack;
    WaitState wait;
    bool pushedChild = false;
    bool finished = false;
    ~TaskRunner();
};

// Handle to a started task, for stopping it or asking whether it still runs.
class TaskHandle {
public:
    TaskHandle() = default;
    explicit TaskHandle(std::weak_ptr<TaskRunner> r) : runner_(std::move(r)) {}
    bool IsRunning() const;
    void Stop();

private:
    std::weak_ptr<TaskRunner> runner_;
};

// Runs frame tasks and repeating invocations on the main thread. A task runs synchronously up
// to its first wait when started; afterwards it is resumed in the frame's task phase, or at the
// end of the frame when it waits for that.
class TaskScheduler {
public:
    explicit TaskScheduler(Engine& engine) : engine_(engine) {}
    ~TaskScheduler();

    // `owner` ties the task to an object: it stops when the owner is destroyed.
    TaskHandle Start(Task task, std::string name = {}, Object* owner = nullptr);
    // Stops every task started under `name` (optionally only those of `owner`).
    void Stop(const std::string& name, Object* owner = nullptr);
    void StopAll(Object* owner);
    bool IsRunning(const std::string& name) const;

    // Calls `fn` after `delay` seconds and then every `interval` seconds (0: once).
    void InvokeRepeating(std::string name, Object* owner, float delay, float interval,
                         std::function<void()> fn);
    void Invoke(std::string name, Object* owner, float delay, std::function<void()> fn) {
        InvokeRepeating(std::move(name), owner, delay, 0, std::move(fn));
    }
    void CancelInvoke(const std::string& name, Object* owner = nullptr);
    bool IsInvoking(const std::string& name, Object* owner = nullptr) const;

    size_t RunningCount() const;

    // Frame phases, called by the engine.
    void RunDue();
    void RunEndOfFrame();

private:
    void Advance(const std::shared_ptr<TaskRunner>& runner);
    bool IsDue(const TaskRunner& runner) const;
    bool OwnerGone(const TaskRunner& runner) const;
    void Prune();

    Engine& engine_;
    std::vector<std::shared_ptr<TaskRunner>> runners_;
    struct Invocation {
        std::string name;
        std::weak_ptr<Object> owner;
        bool hasOwner = false;
        float due = 0;
        float interval = 0;
        std::function<void()> fn;
        bool cancelled = false;
    };
    std::vector<std::shared_ptr<Invocation>> invocations_;
};

}  // namespace engine
