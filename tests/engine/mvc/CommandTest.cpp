/*
 * Checks the path from a sent notification to the command registered under its name on a Facade: a
 * fresh command is made, runs inside the send and is gone when the send returns. Small commands
 * leave their marks in global records, since the test never holds a command object it could ask.
 * The fixture clears those records and builds a new facade for each test, and the tests compare
 * the records with the expected order, bodies and instance numbers. Macros, nested sends,
 * exceptions and bad factories go the same way.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/mvc/Facade.h"
#include "engine/mvc/MacroCommand.h"
#include "engine/mvc/SimpleCommand.h"

namespace engine::mvc {
namespace {

struct Run {
    int instance;
    int runsOfThatInstance;
    std::string name;
    // -1 when the notification carried no int body, so a test that sends a real -1 could not tell
    // the two apart.
    int body;
    std::string type;
};

std::vector<Run> gRuns;
std::vector<std::string> gTrace;
// Counts constructions since SetUp and also serves as the instance number: the first command made
// in a test is 1.
int gMade = 0;
int gAlive = 0;

class RecordingCommand : public SimpleCommand {
public:
    RecordingCommand() : instance_(++gMade) { ++gAlive; }
    ~RecordingCommand() override { --gAlive; }
    void Execute(const INotification& n) override {
        const int* body = n.GetBodyAs<int>();
        // The count rises before it is stored, so a fresh command records 1; an instance reused
        // for a second send would record 2.
        gRuns.push_back({instance_, ++runs_, n.GetName(), body ? *body : -1, n.GetType()});
        gTrace.push_back("rec");
    }

private:
    int instance_;
    int runs_ = 0;
};

// The letter is part of the type because registration by type passes no constructor arguments; 'a'
// and 'b' are thus two separate commands.
template <char Tag>
class TraceCommand : public SimpleCommand {
public:
    void Execute(const INotification&) override { gTrace.push_back(std::string(1, Tag)); }
};

class ThrowingCommand : public SimpleCommand {
public:
    void Execute(const INotification&) override { throw std::runtime_error("command failed"); }
};

// Sends a follow-up through whichever facade ran it, the way a boot chain hands over.
class ChainingCommand : public SimpleCommand {
public:
    void Execute(const INotification&) override {
        gTrace.push_back("chain:before");
        // The send returns only after the receiving command has run, so its trace lands between
        // "before" and "after".
        SendNotification("Next", 7);
        gTrace.push_back("chain:after");
    }
};

class NextCommand : public SimpleCommand {
public:
    void Execute(const INotification& n) override {
        // The body is dereferenced without a check, so "Next" has to be sent with an int when this
        // command is registered for it.
        gTrace.push_back("next:" + std::to_string(*n.GetBodyAs<int>()));
    }
};

class AbcMacro : public MacroCommand {
public:
    AbcMacro() {
        AddSubCommand<TraceCommand<'a'>>();
        AddSubCommand<RecordingCommand>();
        AddSubCommand<TraceCommand<'c'>>();
    }
};

// The throwing command sits in the middle: "a" in the trace shows that the macro started, and a
// "c" would show that it went on after the exception.
class StoppingMacro : public MacroCommand {
public:
    StoppingMacro() {
        AddSubCommand<TraceCommand<'a'>>();
        AddSubCommand<ThrowingCommand>();
        AddSubCommand<TraceCommand<'c'>>();
    }
};

class CommandTest : public ::testing::Test {
protected:
    // Globals outlive a single test, so leftovers would shift the instance numbers and traces that
    // the tests compare exactly.
    void SetUp() override {
        gRuns.clear();
        gTrace.clear();
        gMade = 0;
        gAlive = 0;
    }
    std::unique_ptr<Facade> facade_ = Facade::Create();
};

TEST_F(CommandTest, EachNotificationRunsAFreshCommandInsideTheSend) {
    facade_->RegisterCommand<RecordingCommand>("Go");

    facade_->SendNotification("Go", 1, "first");
    ASSERT_EQ(gRuns.size(), 1u);
    EXPECT_EQ(gAlive, 0) << "the command outlived its send";
    facade_->SendNotification("Go", 2);
    facade_->SendNotification("Go");

    ASSERT_EQ(gRuns.size(), 3u);
    EXPECT_EQ(gMade, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(gRuns[i].instance, i + 1);
        EXPECT_EQ(gRuns[i].runsOfThatInstance, 1);
        EXPECT_EQ(gRuns[i].name, "Go");
    }
    EXPECT_EQ(gRuns[0].body, 1);
    EXPECT_EQ(gRuns[0].type, "first");
    EXPECT_EQ(gRuns[1].body, 2);
    EXPECT_EQ(gRuns[1].type, "");
    EXPECT_EQ(gRuns[2].body, -1) << "a send without a body delivers an empty one";
}

TEST_F(CommandTest, RegisteringANameAgainReplacesTheCommandInsteadOfAddingOne) {
    facade_->RegisterCommand<TraceCommand<'a'>>("Go");
    facade_->RegisterCommand<TraceCommand<'b'>>("Go");
    facade_->SendNotification("Go");
    EXPECT_EQ(gTrace, std::vector<std::string>{"b"});
}

TEST_F(CommandTest, RemovedCommandStopsRunningAndCanBeRegisteredAgain) {
    facade_->RegisterCommand<TraceCommand<'a'>>("Go");
    facade_->RemoveCommand("Go");
    EXPECT_FALSE(facade_->HasCommand("Go"));
    facade_->SendNotification("Go");
    EXPECT_TRUE(gTrace.empty());

    facade_->RegisterCommand<TraceCommand<'b'>>("Go");
    EXPECT_TRUE(facade_->HasCommand("Go"));
    facade_->SendNotification("Go");
    EXPECT_EQ(gTrace, std::vector<std::string>{"b"});
}

TEST_F(CommandTest, ExceptionFromACommandReachesTheSenderAndLeavesTheFacadeUsable) {
    facade_->RegisterCommand<ThrowingCommand>("Fail");
    facade_->RegisterCommand<TraceCommand<'a'>>("Go");
    EXPECT_THROW(facade_->SendNotification("Fail"), std::runtime_error);
    facade_->SendNotification("Go");
    EXPECT_EQ(gTrace, std::vector<std::string>{"a"});
}

TEST_F(CommandTest, CommandSendsThroughTheFacadeThatRanIt) {
    // The second facade answers the same name with a different mark: a follow-up sent to the wrong
    // facade would trace "x" in place of "next:7".
    auto other = Facade::Create();
    facade_->RegisterCommand<ChainingCommand>("Start");
    facade_->RegisterCommand<NextCommand>("Next");
    other->RegisterCommand<TraceCommand<'x'>>("Next");

    facade_->SendNotification("Start");
    EXPECT_EQ(gTrace, (std::vector<std::string>{"chain:before", "next:7", "chain:after"}));
}

TEST_F(CommandTest, MacroRunsFreshSubCommandsInOrderWithTheSameNotification) {
    facade_->RegisterCommand<AbcMacro>("Go");
    facade_->SendNotification("Go", 5);
    facade_->SendNotification("Go", 6);

    ASSERT_EQ(gRuns.size(), 2u);
    // The macro's parts are made anew too, not just the macro: two sends give two recorders.
    EXPECT_NE(gRuns[0].instance, gRuns[1].instance);
    EXPECT_EQ(gRuns[0].body, 5);
    EXPECT_EQ(gRuns[1].body, 6);
    EXPECT_EQ(gTrace, (std::vector<std::string>{"a", "rec", "c", "a", "rec", "c"}));
}

TEST_F(CommandTest, MacroStopsAtASubCommandThatThrows) {
    facade_->RegisterCommand<StoppingMacro>("Go");
    EXPECT_THROW(facade_->SendNotification("Go"), std::runtime_error);
    EXPECT_EQ(gTrace, std::vector<std::string>{"a"});
}

TEST_F(CommandTest, MissingFactoriesAndCommandsAreRejected) {
    EXPECT_THROW(facade_->RegisterCommand("Go", CommandFactory{}), std::invalid_argument);
    EXPECT_FALSE(facade_->HasCommand("Go"));

    // A factory that returns null can't be told from a good one until it is called, so registering
    // succeeds and the send throws.
    facade_->RegisterCommand("Go", [] { return std::unique_ptr<ICommand>(); });
    EXPECT_THROW(facade_->SendNotification("Go"), std::logic_error);
}

}  // namespace
}  // namespace engine::mvc
