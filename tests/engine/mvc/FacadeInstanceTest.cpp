/*
 * Checks how the one shared facade is made, found, refused and reset, and how its set-up hooks
 * run. The helper facades have private constructors and reach the shared instance through
 * InstanceAs, while Create makes independent ones. Hooks and commands leave their traces in the
 * object's own list and in two globals, a constructor count and a log. The fixture clears both
 * globals before each test and drops the shared instance before and after it, so the tests do not
 * depend on their order.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/mvc/Facade.h"
#include "engine/mvc/Proxy.h"
#include "engine/mvc/SimpleCommand.h"

namespace engine::mvc {
namespace {

// Atomic so that the count stays right even if racing callers did construct on several threads,
// which is the very failure it has to show.
std::atomic<int> gConstructed{0};
std::vector<std::string> gLog;

class HelloCommand : public SimpleCommand {
public:
    void Execute(const INotification&) override { gLog.push_back("hello"); }
};

// Shaped like the application's own facade: a private constructor, its own Instance, and a
// controller set-up that adds its commands.
class GameFacade : public Facade {
public:
    static GameFacade* Instance() { return InstanceAs<GameFacade>(); }

    // Kept in the object rather than in a global, so each facade shows its own run of the hooks:
    // three entries once its set-up has ended.
    std::vector<std::string> hooks;

protected:
    void InitializeModel() override {
        Facade::InitializeModel();
        hooks.push_back("model:" + ready_);
    }
    void InitializeController() override {
        Facade::InitializeController();
        hooks.push_back("controller:" + ready_);
        RegisterCommand<HelloCommand>("Hello");
        // Widens the window in which racing first callers would make a second instance.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    void InitializeView() override {
        Facade::InitializeView();
        hooks.push_back("view:" + ready_);
    }

private:
    // The base class's templates construct this type, so they need access to the private
    // constructor.
    friend class Facade;
    GameFacade() { ++gConstructed; }
    // Set by this class's constructor: an override that ran before it would see it empty.
    std::string ready_ = "ready";
};

class ReentrantFacade : public Facade {
public:
    static ReentrantFacade* Instance() { return InstanceAs<ReentrantFacade>(); }

protected:
    // Asks for the shared instance from inside the set-up that is still making it.
    void InitializeController() override { Facade::Instance(); }

private:
    friend class Facade;
    ReentrantFacade() = default;
};

class FacadeInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Facade::ResetInstance();
        gConstructed = 0;
        gLog.clear();
    }
    void TearDown() override { Facade::ResetInstance(); }
};

TEST_F(FacadeInstanceTest, OverriddenHooksRunInOrderAfterConstruction) {
    const std::vector<std::string> expected{"model:ready", "controller:ready", "view:ready"};

    // Made without touching the shared instance, so the same hook order is checked on both ways of
    // making a facade.
    auto independent = Facade::Create<GameFacade>();
    EXPECT_EQ(independent->hooks, expected);
    EXPECT_TRUE(independent->HasCommand("Hello"));

    GameFacade* instance = GameFacade::Instance();
    EXPECT_EQ(instance->hooks, expected);
    instance->SendNotification("Hello");
    EXPECT_EQ(gLog, std::vector<std::string>{"hello"});
}

TEST_F(FacadeInstanceTest, RacingFirstCallersMakeOneInstanceThatTheBaseAccessorReturns) {
    constexpr int kThreads = 8;
    // Holds each thread until all eight have arrived, so that their first calls overlap.
    std::latch start(kThreads);
    std::vector<GameFacade*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            // Each thread writes only its own element of a vector sized beforehand, so no lock is
            // needed, and the joins make the writes visible to the checks below.
            seen[i] = GameFacade::Instance();
        });
    }
    for (std::thread& thread : threads) thread.join();

    EXPECT_EQ(gConstructed, 1);
    ASSERT_NE(seen[0], nullptr);
    for (GameFacade* facade : seen) EXPECT_EQ(facade, seen[0]);
    EXPECT_EQ(Facade::Instance(), seen[0]);
    EXPECT_EQ(seen[0]->hooks.size(), 3u) << "a caller got the instance before its set-up ended";
}

TEST_F(FacadeInstanceTest, InstanceOfAnotherTypeIsRefused) {
    Facade* plain = Facade::Instance();
    // The instance already exists as a plain Facade, so a typed request must throw, construct
    // nothing and leave that instance in place.
    EXPECT_THROW(GameFacade::Instance(), std::logic_error);
    EXPECT_EQ(Facade::Instance(), plain);
    EXPECT_EQ(gConstructed, 0);
}

TEST_F(FacadeInstanceTest, AskingForTheInstanceWhileMakingItFailsAndLeavesNoInstance) {
    EXPECT_THROW(ReentrantFacade::Instance(), std::logic_error);
    // A half-made ReentrantFacade left behind would make this call throw as an instance of another
    // type.
    GameFacade* made = GameFacade::Instance();
    EXPECT_EQ(gConstructed, 1);
    EXPECT_EQ(Facade::Instance(), made);
}

TEST_F(FacadeInstanceTest, ResetMakesTheNextInstanceFresh) {
    Facade::Instance()->RegisterCommand<HelloCommand>("Hello");
    Facade::ResetInstance();
    // Looks for the old command instead of comparing pointers, since a new object may get the
    // address of the old one.
    EXPECT_FALSE(Facade::Instance()->HasCommand("Hello"));
}

TEST_F(FacadeInstanceTest, NotifierNoFacadeTookInSendsToTheInstance) {
    GameFacade::Instance();
    // Never registered with a facade, so its notification can reach HelloCommand only through the
    // shared instance made above.
    Proxy loose("Loose");
    loose.SendNotification("Hello");
    EXPECT_EQ(gLog, std::vector<std::string>{"hello"});
}

}  // namespace
}  // namespace engine::mvc
