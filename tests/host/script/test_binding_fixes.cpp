/*
 * Runs short Lua snippets against the host's bound types and checks that misuse is refused with a
 * precise message. The fixture binds a bare state, publishes a node and a timer manager as
 * globals, and turns a Lua error into text the table can compare. The constants are static and
 * scripts can write them, so they are reset before and after each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/lua/LuaTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/lua/LuaFunction.h"
#include "engine/lua/LuaState.h"
#include "host/core/GameConst.h"
#include "host/resources/PoolGameMgr.h"
#include "host/resources/TimerGameMgr.h"

namespace {

// The host's types bound in a bare state, with a node to put components on.
struct BindingFixesTest : ::testing::Test {
    // Declaration order matters: the state holds a pointer to the source, so the source is built
    // before it and destroyed after it, and the node needs the engine.
    engine::Engine engine;
    luatest::MemorySource source;
    engine::lua::LuaState state{&source};
    engine::Node* node = engine::Node::Create("holder");

    BindingFixesTest() {
        host::GameConst::ResetForTests();
        state.Bind();
        engine::lua::PushObject(state.L(), node);
        // lua_setglobal pops the value that PushObject left on the stack, so the stack is level
        // again before the next object is pushed.
        lua_setglobal(state.L(), "holder");
        engine::lua::PushObject(state.L(), node->AddComponent<host::TimerGameMgr>());
        lua_setglobal(state.L(), "timers");
    }
    ~BindingFixesTest() override { host::GameConst::ResetForTests(); }
    std::string Error(const std::string& code) {
        try {
            state.DoString(code, "t.lua");
        } catch (const engine::lua::LuaError& e) {
            return e.Message();
        }
        // A snippet that is wrongly accepted yields this text, which matches no expected message
        // and shows up in the failure output.
        return "(no error)";
    }
};

TEST_F(BindingFixesTest, MisusesAreRefusedWithOneMessageNamingTheOperationAndTheValue) {
    struct Case {
        const char* code;
        const char* expected;
    };
    // The numbers sit just outside their ranges or well past them: -129 is one below the 8-bit
    // minimum of -128, 2^31 is one above the 32-bit maximum, and 70000 exceeds even the unsigned
    // 16-bit maximum of 65535. The last two rows end in error('none'), so they give "none" only
    // when their assert has passed.
    const Case cases[] = {
        // Values that do not fit their integer.
        {"ByteBuffer.New():WriteShort(70000)",
         "t.lua:1: ByteBuffer.WriteShort: 70000 does not fit in 16 bits"},
        {"ByteBuffer.New():WriteByte(-129)", "ByteBuffer.WriteByte: -129 does not fit in 8 bits"},
        {"ByteBuffer.New():WriteInt(2^31)",
         "ByteBuffer.WriteInt: argument 1: expected an integer from -2147483648 to 2147483647, "
         "got 2147483648"},
        {"Util.StrInsert(1.5, 'abc', '-')",
         "Util.StrInsert: argument 1 (index): expected an integer from -2147483648 to "
         "2147483647, got 1.5"},
        {"GameConst.Versioncode = 2.5",
         "GameConst.Versioncode: expected an integer from -2147483648 to 2147483647, got 2.5"},
        // An operation says its name once, even where the host's message names it too.
        {"Util.Int('12a')", "t.lua:1: Util.Int: \"12a\" is not a decimal integer"},
        {"ByteBuffer.New():ReadInt()",
         "t.lua:1: ByteBuffer.ReadInt: the buffer was made for writing and cannot be read"},
        {"ByteBuffer.New():ReadBuffer()",
         "t.lua:1: ByteBuffer.ReadBuffer: the buffer was made for writing"},
        {"timers:AddTimerEvent(nil)",
         "TimerGameMgr.AddTimerEvent: argument 1: expected a timer record, got nothing"},
        // What scripts are not given.
        {"assert(PoolGameMgr == nil, 'pools are for host code'); error('none')", "none"},
        {"local m = AssetGameMgr; assert(m.LoadRawAssetBundle == nil and m.GetAssetPath == nil "
         "and m.LoadDependencies == nil and m.UnloadRawAssetBundle == nil and "
         "m.UnloadDependencies == nil); error('none')",
         "none"},
    };
    for (const Case& c : cases) {
        std::string message = Error(c.code);
        // A substring search, because some rows leave out the t.lua:1: position in front.
        EXPECT_NE(message.find(c.expected), std::string::npos) << c.code << "\n gave: " << message;
        // The host's own messages may begin with the operation's name; these two checks catch it
        // being put in front a second time.
        EXPECT_EQ(message.find("Int: Int:"), std::string::npos) << message;
        EXPECT_EQ(message.find("ByteBuffer.ReadInt: ByteBuffer.ReadInt"), std::string::npos);
    }
    // One row tried to store 2.5, so a write that slipped through before the error would show
    // here.
    EXPECT_EQ(host::GameConst::Versioncode, 1) << "a refused write changes nothing";
}

TEST_F(BindingFixesTest, APoolNeedsATemplate) {
    auto* pools = node->AddComponent<host::PoolGameMgr>();
    // The missing template must be refused when the pool is created, not at the first Get.
    EXPECT_THROW(pools->CreatePool("shots", 2, 4, nullptr), std::invalid_argument);
}

}  // namespace
