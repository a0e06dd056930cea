/*
 * Calls a list of shared timer records at a fixed period. StartTimer schedules Run, which visits
 * the records through TickAll and then sweeps out those flagged for removal. Removing, stopping
 * and resuming only set flags on a record, and the next visit or sweep acts on them.
 */
#include "host/resources/TimerGameMgr.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "host/core/GameConst.h"

namespace host {

GH_TYPE(TimerGameMgr, "TimerGameMgr") {
    t.Base<GameMgr>().Component();
    t.Property("Interval", &TimerGameMgr::GetInterval, &TimerGameMgr::SetInterval);
    t.Method("StartTimer", &TimerGameMgr::StartTimer);
    t.Method("StopTimer", &TimerGameMgr::StopTimer);
    t.Method("AddTimerEvent", &TimerGameMgr::AddTimerEvent);
    t.Method("RemoveTimerEvent", &TimerGameMgr::RemoveTimerEvent);
    t.Method("StopTimerEvent", &TimerGameMgr::StopTimerEvent);
    t.Method("ResumeTimerEvent", &TimerGameMgr::ResumeTimerEvent);
}

namespace {
constexpr const char* kRunInvocation = "Run";
}

void TimerGameMgr::Start() {
    StartTimer(static_cast<float>(GameConst::TimerInterval));
}

void TimerGameMgr::StartTimer(float value) {
    interval = value;
    // The schedule is filed under this name and owner, and StopTimer must pass the same pair to
    // cancel it.
    GetEngine().Tasks().InvokeRepeating(kRunInvocation, this, 0, interval, [this] { Run(); });
}

void TimerGameMgr::StopTimer() {
    GetEngine().Tasks().CancelInvoke(kRunInvocation, this);
}

// Compares pointers, not contents, so two records with the same callback count as different. Null
// and unlisted records both give nullptr, which leaves callers a single test.
TimerInfo* TimerGameMgr::Registered(const std::shared_ptr<TimerInfo>& info) const {
    bool listed = info && std::find(objects.begin(), objects.end(), info) != objects.end();
    return listed ? info.get() : nullptr;
}

void TimerGameMgr::AddTimerEvent(const std::shared_ptr<TimerInfo>& info) {
    if (!info) throw std::invalid_argument("expected a timer record, got nothing");
    if (!Registered(info)) objects.push_back(info);
}

void TimerGameMgr::RemoveTimerEvent(const std::shared_ptr<TimerInfo>& info) {
    // Only marks the record. Erasing here, from inside a callback, would shift the list under
    // TickAll: with record 1 erased while i is 1, record 2 moves into its place and the step to i
    // = 2 passes it by.
    if (TimerInfo* r = Registered(info)) r->delete_ = true;
}

void TimerGameMgr::StopTimerEvent(const std::shared_ptr<TimerInfo>& info) {
    if (TimerInfo* r = Registered(info)) r->stop = true;
}

void TimerGameMgr::ResumeTimerEvent(const std::shared_ptr<TimerInfo>& info) {
    if (TimerInfo* r = Registered(info)) r->stop = false;
}

void TimerGameMgr::Run() {
    if (objects.empty()) return;
    try {
        TickAll();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("timer callback failed: ") + e.what());
        // Leaving here skips the sweep, so marked records stay listed, though no longer called,
        // until a later tick completes.
        return;
    } catch (...) {
        engine::Log::Error("timer callback failed with an exception that carries no message");
        return;
    }
    // One stable pass: the records that stay keep their order.
    std::erase_if(objects, [](const auto& r) { return r->delete_; });
}

void TimerGameMgr::TickAll() {
    // The count is read again at every step so that records a callback adds tick in this same
    // tick. The record is held by value because such an addition may move the list.
    for (size_t i = 0; i < objects.size(); ++i) {
        std::shared_ptr<TimerInfo> r = objects[i];
        // The flags are read at the moment of the visit, so a callback can stop a later record
        // within the same tick.
        if (r->delete_ || r->stop) continue;
        r->callback();
        // Counted after the call: the first callback still sees 0, and one that throws is not
        // counted.
        ++r->tick;
    }
}

}  // namespace host
