#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/core/Log.h"
#include "host/ui/UIDebug.h"
#include "host/util/Util.h"

namespace {

using host::UIDebug;
using Lines = std::vector<std::string>;

Lines Shown() {
    return {UIDebug::Lines().begin(), UIDebug::Lines().end()};
}

class DebugOverlay : public ::testing::Test {
protected:
    void SetUp() override { UIDebug::ResetForTests(); }
    void TearDown() override { UIDebug::ResetForTests(); }
    uitest::UiWorld world;
};

TEST_F(DebugOverlay, KeepsTheLatestDistinctLines) {
    EXPECT_EQ(UIDebug::Instance(), nullptr);
    for (int i = 1; i <= 25; ++i) UIDebug::Log("line " + std::to_string(i));
    ASSERT_NE(UIDebug::Instance(), nullptr) << "a recorded line brings the overlay up";
    Lines shown = Shown();
    ASSERT_EQ(shown.size(), 21u);
    EXPECT_EQ(shown.front(), "line 5");
    EXPECT_EQ(shown.back(), "line 25");

    UIDebug::Clear();
    struct Case {
        const char* name;
        std::function<void()> log;
        Lines shown;
    } cases[] = {
        {"a duplicate shows once", [] { UIDebug::Log("same"), UIDebug::Log("same"); }, {"same"}},
        {"lines of a text", [] { UIDebug::Log("a\n\nb\n\nc"); }, {"a", "", "b", "c"}},
        {"values joined", [] { UIDebug::Log(std::vector<engine::Value>{1, "two", true}); },
         {"1, two, True"}},
        {"nothing for an empty text", [] { UIDebug::Log(""); }, {}},
        {"Util.LogUI", [] { host::Util::LogUI("from a script"); }, {"from a script"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIDebug::Clear();
        c.log();
        EXPECT_EQ(Shown(), c.shown);
    }
    UIDebug::Clear();
    UIDebug::Log("same");
    EXPECT_EQ(Shown(), Lines{"same"}) << "after Clear a line can show again";
}

TEST_F(DebugOverlay, ShowsErrorsAndExceptionsOnceStarted) {
    UIDebug::CreateInstance();
    world.Frames(1);  // the overlay starts and listens to the log
    engine::Log::Warning("a warning");
    engine::Log::Info("plain");
    engine::Log::Error("broken\nsecond line");
    engine::Log::Exception("thrown");
    world.Frames(1);
    EXPECT_EQ(Shown(), (Lines{"Err:broken", "second line", "Excep:thrown"}));
}

TEST_F(DebugOverlay, StaysGoneOnceDestroyed) {
    UIDebug::Log("before");
    engine::Node* node = UIDebug::Instance()->GetNode();
    world.Frames(1);
    engine::Object::Destroy(node);
    world.Frames(1);
    EXPECT_EQ(UIDebug::Instance(), nullptr);
    EXPECT_TRUE(Shown().empty());
    UIDebug::CreateInstance();
    UIDebug::Log("after");
    engine::Log::Error("later");
    world.Frames(1);
    EXPECT_EQ(UIDebug::Instance(), nullptr);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(world.engine.Find("UIDebug"), nullptr);
}

}  // namespace
