#pragma once

#include <memory>
#include <vector>

#include "host/core/GameMgr.h"
#include "host/resources/TimerInfo.h"

namespace host {

// A coarse periodic ticker on the main thread: every interval it calls each registered record
// once. Removal waits for the end of a tick, so callbacks may add and remove records freely.
class TimerGameMgr : public GameMgr {
    GH_TYPE_BODY(TimerGameMgr)

public:
    float GetInterval() const { return interval; }
    // Only stored: a running schedule keeps its period until the next StartTimer.
    void SetInterval(float value) { interval = value; }

    // Adds a schedule that ticks now and then every `value` seconds of game time. Schedules
    // add up, so stop the timer before starting it again with another interval.
    void StartTimer(float value);
    void StopTimer();

    // Each is ignored for a record that is not registered; adding one twice changes nothing,
    // its flags included. Adding nothing throws std::invalid_argument.
    void AddTimerEvent(const std::shared_ptr<TimerInfo>& info);
    void RemoveTimerEvent(const std::shared_ptr<TimerInfo>& info);
    void StopTimerEvent(const std::shared_ptr<TimerInfo>& info);
    void ResumeTimerEvent(const std::shared_ptr<TimerInfo>& info);

    // One tick. A callback that throws ends it there; the error is logged, not passed on.
    void Run();

    const std::vector<std::shared_ptr<TimerInfo>>& Objects() const { return objects; }

protected:
    void Start() override;

private:
    TimerInfo* Registered(const std::shared_ptr<TimerInfo>& info) const;
    void TickAll();

    float interval = 0;
    std::vector<std::shared_ptr<TimerInfo>> objects;
};

}  // namespace host
