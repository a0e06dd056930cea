/*
 * Checks at which point of which frame a coroutine task resumes, and how tasks end: by finishing,
 * by an error, by name or with their owner. Tests start tasks on the fixture's engine and advance
 * it with Frame, a fixed step of 0.1 s, so every wait can be worked out in whole frames. Progress
 * is read from the trace or from plain counters.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

struct Flag : AsyncOperation {
    std::atomic<bool> done{false};
    bool IsDone() const override { return done; }
};

class TaskTest : public ::testing::Test {
protected:
    Engine engine;
    std::vector<std::string> trace;
    void Frame() { engine.Step(0.1f); }
};

TEST_F(TaskTest, EachWaitKindResumesWhereTheFrameOrderSays) {
    auto flag = std::make_shared<Flag>();
    // The lambda has to stay a named local: a coroutine made from it reaches the captures through
    // the closure object, which must therefore outlive the task.
    auto body = [&]() -> Task {
        trace.push_back("begin@" + std::to_string(engine.frameCount));
        co_await NextFrame();
        trace.push_back("next@" + std::to_string(engine.frameCount));
        co_await EndOfFrame();
        trace.push_back("end@" + std::to_string(engine.frameCount));
        // The wait begins at the end of frame 1, at t=0.1, and is due at 0.35. Frame 3 is at 0.3,
        // so frame 4, at 0.4, is the first to resume it.
        co_await WaitForSeconds(0.25f);
        trace.push_back("seconds@" + std::to_string(engine.frameCount));
        co_await flag;
        trace.push_back("operation@" + std::to_string(engine.frameCount));
    };
    engine.Tasks().Start(body(), "t");
    EXPECT_EQ(trace, std::vector<std::string>{"begin@0"}) << "runs up to its first wait at once";
    Frame();                              // 1: next frame
    Frame();                              // 2
    for (int i = 0; i < 4; ++i) Frame();  // 0.25 s after frame 2 is frame 5
    flag->done = true;
    Frame();
    EXPECT_EQ(trace,
              (std::vector<std::string>{"begin@0", "next@1", "end@1", "seconds@4", "operation@7"}));
    EXPECT_FALSE(engine.Tasks().IsRunning("t"));
}

TEST_F(TaskTest, NestedTasksRunToCompletionAndPassErrorsUp) {
    auto inner = [&](int depth) -> Task {
        trace.push_back("inner" + std::to_string(depth));
        co_await NextFrame();
        if (depth == 2) throw std::runtime_error("inner failed");
        trace.push_back("inner done" + std::to_string(depth));
    };
    auto outer = [&]() -> Task {
        co_await inner(1);
        trace.push_back("after 1");
        try {
            co_await inner(2);
        } catch (const std::runtime_error& e) {
            trace.push_back(std::string("caught ") + e.what());
        }
    };
    engine.Tasks().Start(outer(), "outer");
    Frame();
    Frame();
    // Two frames are enough because the outer task goes on in the same frame in which inner(1)
    // finishes, so inner(2) already reaches its wait in frame 1 and throws in frame 2.
    EXPECT_EQ(trace, (std::vector<std::string>{"inner1", "inner done1", "after 1", "inner2",
                                               "caught inner failed"}));
}

TEST_F(TaskTest, StopByNameAndOwnerDestructionEndTasks) {
    int ticks = 0;
    auto loop = [&]() -> Task {
        for (;;) {
            ++ticks;
            co_await NextFrame();
        }
    };
    Node* owner = Node::Create("owner");
    engine.Tasks().Start(loop(), "a");
    engine.Tasks().Start(loop(), "b", owner);
    Frame();
    // Each loop counts once on Start and once in the frame: 2 + 2 = 4. With "a" stopped, the next
    // frame adds just one.
    EXPECT_EQ(ticks, 4);
    engine.Tasks().Stop("a");
    Frame();
    EXPECT_EQ(ticks, 5);
    Object::Destroy(owner);
    Frame();
    Frame();
    // The count stays at 5, so the task is not resumed even in the first frame after its owner was
    // marked for destruction.
    EXPECT_EQ(ticks, 5);
    EXPECT_EQ(engine.Tasks().RunningCount(), 0u);
}

TEST_F(TaskTest, UncaughtErrorIsLoggedWithTheTaskName) {
    std::vector<std::string> errors;
    int id = Log::AddThreadedListener([&](LogLevel level, const std::string& text) {
        if (level == LogLevel::Error) errors.push_back(text);
    });
    auto failing = []() -> Task {
        co_await NextFrame();
        throw std::runtime_error("boom");
    };
    engine.Tasks().Start(failing(), "LoadConfig");
    // The exception stops at the task runner and becomes a log entry; if it left Step, the test
    // would fail here.
    Frame();
    Log::RemoveListener(id);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "frame task 'LoadConfig' failed: boom");
}

TEST_F(TaskTest, RepeatingInvocationsFollowScaledTime) {
    int calls = 0;
    engine.Tasks().InvokeRepeating("tick", nullptr, 0.2f, 0.3f, [&] { ++calls; });
    Frame();  // t=0.1
    EXPECT_EQ(calls, 0);
    Frame();  // t=0.2
    EXPECT_EQ(calls, 1);
    for (int i = 0; i < 3; ++i) Frame();  // t=0.5
    EXPECT_EQ(calls, 2);
    engine.Tasks().CancelInvoke("tick");
    // Calls fall at 0.2 and 0.5 s, and the next would be due at 0.8. Five more frames reach 1.0,
    // so a cancel without effect would show.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace engine
