#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/ScriptFunction.h"
#include "engine/core/Value.h"
#include "host/core/GameMgr.h"
#include "host/core/NotiData.h"
#include "host/startup/ThreadEvent.h"

namespace host {

// Runs extraction jobs on a thread of its own while the main thread draws the loading screen.
// Jobs run one at a time in the order they were added, with the lock held for the whole job,
// and report through the one callback slot, on the worker thread.
class ThreadGameMgr : public GameMgr {
    GH_TYPE_BODY(ThreadGameMgr)

public:
    using Callback = std::function<void(const NotiData&)>;

    // Puts `func` into the callback slot (it then hears every later job, those queued before
    // included) and queues `ev`. Waits while a job runs.
    void AddEvent(std::shared_ptr<ThreadEvent> ev, Callback func);
    // For scripts: the records reach `func` on the main thread, in order, at the next frame,
    // since nothing may call into scripts from the worker.
    void AddEvent(std::shared_ptr<ThreadEvent> ev, engine::ScriptFunctionRef func);

    void OnSyncEvent(const NotiData& data);
    void OnExtractUpdate(float progress);
    void OnExtractStream(const engine::ValueList& evParams);
    void OnExtractFile(const engine::ValueList& evParams);

    ~ThreadGameMgr() override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnThreadWork();
    void RunJob(const ThreadEvent& ev);
    void StopThread();

    std::thread thread;
    Callback func;
    Callback m_SyncEvent;
    static std::recursive_mutex& m_lockObject();
    static std::deque<std::shared_ptr<ThreadEvent>>& events();

    std::atomic<bool> stopping_{false};
    // Records bound for a script callback, handed over to the main thread.
    std::mutex scriptMutex_;
    std::vector<std::pair<engine::ScriptFunctionRef, NotiData>> scriptRecords_;
};

}  // namespace host
