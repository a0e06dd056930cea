/*
 * Drives TimerGameMgr through a real engine and checks when registered callbacks run. A record is
 * added, each tick calls the records that are neither stopped nor marked for removal, and a
 * record's tick rises after its callback returns. Removal only sets a mark that a later sweep acts
 * on, so the tests look at the list both during and after a tick. Some let frames pass to test the
 * schedule, others call Run directly to get exactly one tick.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/mvc/Facade.h"
#include "host/resources/TimerGameMgr.h"
#include "support/LogCapture.h"

namespace {

using engine::LogLevel;
using host::TimerGameMgr;
using host::TimerInfo;

using testsupport::LogCapture;
using testsupport::LogLine;

// A quarter of a second is exact in binary, so tick times compare exactly. With the default
// interval the manager starts in frame 1 (time 0.25) and then ticks at 1.25, 2.25, ...
constexpr float kStep = 0.25f;

// The manager on the root of a real engine, driven by the frame loop.
struct TimerHost {
    // The engine member is complete before this body runs, so the node is created inside a living
    // engine.
    TimerHost() { timers = engine::Node::Create("Main")->AddComponent<TimerGameMgr>(); }
    ~TimerHost() { engine::mvc::Facade::ResetInstance(); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(kStep);
    }
    // Three seconds become 3 / 0.25 = 12 frames. The cast drops a remainder, so pass multiples of
    // kStep.
    void Seconds(float seconds) { Frames(static_cast<int>(seconds / kStep)); }
    // The caller gets the same record that was registered and can read its tick and flags while
    // the manager uses it.
    std::shared_ptr<TimerInfo> Add(std::function<void()> callback) {
        auto info = std::make_shared<TimerInfo>(std::move(callback));
        timers->AddTimerEvent(info);
        return info;
    }

    engine::Engine engine;
    TimerGameMgr* timers = nullptr;
};

TEST(TimerGameMgr, TicksFromTheFirstFrameThenEverySecondCountingEarlierCallbacks) {
    TimerHost host;
    std::vector<float> early;
    host.Add([&] { early.push_back(host.engine.time); });
    host.Frames(1);
    EXPECT_EQ(early, std::vector<float>{0.25f}) << "the first tick comes at once";
    EXPECT_EQ(host.timers->GetInterval(), 1.0f);

    struct Call {
        float time;
        int64_t tick;
    };
    std::vector<Call> calls;
    std::shared_ptr<TimerInfo> info;
    // The record is captured by reference because it is assigned only after Add returns; the
    // callback first reads it on a later frame.
    info = host.Add([&] { calls.push_back({host.engine.time, info->tick}); });
    float addedAt = host.engine.time;
    while (calls.size() < 11) host.Frames(1);

    // A record added between ticks waits for the next one, so its first call comes later than the
    // addition but at most one interval after it.
    EXPECT_GT(calls[0].time, addedAt);
    EXPECT_LE(calls[0].time - addedAt, 1.0f);
    for (size_t i = 0; i < calls.size(); ++i) {
        // Inside the callback the tick is the number of calls already finished: 0 on the first
        // call and 10 on the eleventh.
        EXPECT_EQ(calls[i].tick, static_cast<int64_t>(i));
        if (i > 0) {
            EXPECT_EQ(calls[i].time - calls[i - 1].time, 1.0f);
        }
    }
    EXPECT_EQ(calls[10].tick, 10);
    // The eleventh call has returned by now, which raised the tick once more, from 10 to 11.
    EXPECT_EQ(info->tick, 11);
}

TEST(TimerGameMgr, RemovalWaitsForTheEndOfTheTickAndSkipsRecordsNotYetCalled) {
    TimerHost host;
    // This frame uses up the immediate first tick, so the Run below is the only tick the records
    // see.
    host.Frames(1);
    std::vector<std::string> calls;
    std::shared_ptr<TimerInfo> a, b, c;
    size_t listedDuringTick = 0;
    a = host.Add([&] {
        calls.push_back("a");
        // b is still ahead in the same pass, so the mark alone must be enough to skip it.
        host.timers->RemoveTimerEvent(b);
    });
    b = host.Add([&] { calls.push_back("b"); });
    c = host.Add([&] {
        calls.push_back("c");
        host.timers->RemoveTimerEvent(a);
        listedDuringTick = host.timers->Objects().size();
    });

    host.timers->Run();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "c"}));
    // Both removals have been requested by the time c reads the size, yet all three records are
    // still listed; the sweep comes after the last callback.
    EXPECT_EQ(listedDuringTick, 3u);
    EXPECT_EQ(host.timers->Objects(), std::vector<std::shared_ptr<TimerInfo>>{c});
    EXPECT_EQ(b->tick, 0);
}

TEST(TimerGameMgr, ARecordRemovedAndAddedAgainKeepsItsMarkUntilTheOwnerClearsIt) {
    TimerHost host;
    host.Frames(1);
    int calls = 0;
    auto info = host.Add([&] { ++calls; });
    host.timers->RemoveTimerEvent(info);
    // The record is still in the list, only marked, so adding it again neither lists it twice nor
    // lifts the mark.
    host.timers->AddTimerEvent(info);
    EXPECT_EQ(host.timers->Objects().size(), 1u) << "listed at most once";
    EXPECT_TRUE(info->delete_);
    host.timers->Run();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(host.timers->Objects().empty());

    // By now the sweep has taken the record out, but its mark remains. Without clearing it, the
    // next Run would drop the record again without a call.
    info->delete_ = false;
    host.timers->AddTimerEvent(info);
    host.timers->Run();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(host.timers->Objects().size(), 1u);
}

TEST(TimerGameMgr, StoppingFreezesTheTickAndResumingGoesOnFromThere) {
    TimerHost host;
    host.Frames(1);
    auto info = host.Add([] {});
    host.Seconds(3);
    ASSERT_EQ(info->tick, 3);

    host.timers->StopTimerEvent(info);
    host.Seconds(3);
    EXPECT_EQ(info->tick, 3);
    EXPECT_EQ(host.timers->Objects().size(), 1u) << "a stopped record stays registered";

    host.timers->ResumeTimerEvent(info);
    host.Seconds(2);
    // Three ticks before the stop and two after the resume make 5; the three seconds between them
    // are not made up for.
    EXPECT_EQ(info->tick, 5);
}

TEST(TimerGameMgr, RequestsForUnregisteredRecordsChangeNothing) {
    TimerHost host;
    struct Case {
        const char* name;
        void (TimerGameMgr::*request)(const std::shared_ptr<TimerInfo>&);
        bool stopBefore;
    };
    // The flag starts as the opposite of what the request would set: false before stop, true
    // before resume. A write to an unregistered record would therefore show.
    const std::vector<Case> cases = {
        {"remove", &TimerGameMgr::RemoveTimerEvent, false},
        {"stop", &TimerGameMgr::StopTimerEvent, false},
        {"resume", &TimerGameMgr::ResumeTimerEvent, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto info = std::make_shared<TimerInfo>([] {});
        info->stop = c.stopBefore;
        (host.timers->*c.request)(info);
        EXPECT_EQ(info->stop, c.stopBefore);
        EXPECT_FALSE(info->delete_);
        EXPECT_TRUE(host.timers->Objects().empty());
    }
}

TEST(TimerGameMgr, SchedulesAddUpUntilStoppedAndAnIntervalWaitsForTheNextStart) {
    struct Case {
        const char* name;
        std::function<void(TimerGameMgr&)> act;
        int callsInFourSeconds;
    };
    // Expected counts are four seconds divided by the interval, summed over the running schedules:
    // 4 for one at 1 s, 4 + 4 = 8 for two, and 4 / 0.25 = 16 after the restart. Storing 0.25
    // without a restart leaves the count at 4.
    const std::vector<Case> cases = {
        {"the default schedule", [](TimerGameMgr&) {}, 4},
        {"a second start doubles the rate", [](TimerGameMgr& t) { t.StartTimer(1.0f); }, 8},
        {"a stop cancels both",
         [](TimerGameMgr& t) {
             t.StartTimer(1.0f);
             t.StopTimer();
         },
         0},
        {"writing the interval only stores it", [](TimerGameMgr& t) { t.SetInterval(0.25f); }, 4},
        {"a restart takes the new interval",
         [](TimerGameMgr& t) {
             t.StopTimer();
             t.StartTimer(0.25f);
         },
         16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimerHost host;
        host.Frames(1);
        int calls = 0;
        host.Add([&] { ++calls; });
        c.act(*host.timers);
        // A schedule started between frames owes its first tick to the next frame; counting
        // after that frame compares whole periods only.
        host.Frames(1);
        calls = 0;
        host.Seconds(4);
        EXPECT_EQ(calls, c.callsInFourSeconds);
    }
}

TEST(TimerGameMgr, ARecordAddedByACallbackIsCalledInTheSameTick) {
    TimerHost host;
    host.Frames(1);
    std::vector<std::string> calls;
    std::shared_ptr<TimerInfo> late;
    host.Add([&] {
        calls.push_back("first");
        // The guard keeps the callback from adding another record if it runs again. The list grows
        // while it is being walked, and the walk has to reach the new entry.
        if (!late) late = host.Add([&] { calls.push_back("late"); });
    });
    host.timers->Run();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "late"}));
    EXPECT_EQ(late->tick, 1);
}

TEST(TimerGameMgr, AThrowingCallbackEndsTheTickAndItsRemovalsWaitWithoutStoppingTheFrames) {
    struct Case {
        const char* name;
        std::function<void()> fail;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"a standard exception", [] { throw std::runtime_error("socket gone"); },
         "timer callback failed: socket gone"},
        {"anything else", [] { throw 42; },
         "timer callback failed with an exception that carries no message"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimerHost host;
        host.Frames(1);
        std::vector<std::string> calls;
        bool failing = true;
        auto removed = host.Add([&] { calls.push_back("removed"); });
        auto before = host.Add([&] { calls.push_back("before"); });
        auto thrower = host.Add([&] {
            calls.push_back("thrower");
            if (failing) c.fail();
        });
        auto after = host.Add([&] { calls.push_back("after"); });
        // Marked before the failing tick, so the list size shows whether the sweep ran.
        host.timers->RemoveTimerEvent(removed);

        LogCapture log;
        // Frame 1 ended at 0.25 and four more frames reach 1.25, so exactly one tick falls in this
        // second.
        host.Seconds(1);
        EXPECT_EQ(calls, (std::vector<std::string>{"before", "thrower"}));
        EXPECT_EQ(log.lines, (std::vector<LogLine>{{LogLevel::Error, c.message}}));
        // The tick rises only after a callback returns, so a call that throws is not counted.
        EXPECT_EQ(thrower->tick, 0);
        EXPECT_EQ(host.timers->Objects().size(), 4u) << "the removal waits for the next tick";

        failing = false;
        calls.clear();
        // The schedule has outlived the exception: the next tick reaches the last record and then
        // sweeps out the marked one, leaving 4 - 1 = 3.
        host.Seconds(1);
        EXPECT_EQ(calls, (std::vector<std::string>{"before", "thrower", "after"}));
        EXPECT_EQ(host.timers->Objects().size(), 3u);
    }
}

}  // namespace
