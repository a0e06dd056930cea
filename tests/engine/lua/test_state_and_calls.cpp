#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "LuaTestSupport.h"
#include "engine/lua/Bytecode.h"
#include "engine/lua/LuaFunction.h"
#include "engine/lua/LuaState.h"
#include "support/LogCapture.h"

namespace engine::lua {
namespace {

using luatest::MemorySource;

struct LuaStateTest : ::testing::Test {
    MemorySource source;
    std::unique_ptr<LuaState> state = std::make_unique<LuaState>(&source);
    void Run(const std::string& code) { state->DoString(code, "test.lua"); }
    template <class R>
    R Eval(const std::string& expression) {
        Run("function __eval() return " + expression + " end");
        return state->GetFunction("__eval")->Invoke<R>();
    }
};

TEST_F(LuaStateTest, RunsNamedFilesAndRequiresOnlyThroughTheSource) {
    source.Add("main.lua", "count = (count or 0) + 1; item = require('a.b.c').name");
    source.Add("a/b/c.lua", "return { name = 'c' }");
    state->DoFile("main.lua");
    EXPECT_EQ(Eval<std::string>("item"), "c");
    EXPECT_EQ(source.reads, (std::vector<std::string>{"main.lua", "a/b/c"}));

    // A file beside the process is never found: the source is the only loader.
    std::ofstream("stray.lua") << "return 1";
    try {
        Run("require 'stray'");
        FAIL() << "require found a file outside the source";
    } catch (const LuaError& e) {
        EXPECT_NE(e.Message().find("module 'stray' not found"), std::string::npos) << e.what();
        EXPECT_NE(e.Message().find("no script 'stray' in memory"), std::string::npos);
    }
    std::filesystem::remove("stray.lua");
}

TEST_F(LuaStateTest, FailuresOfFilesNameTheFileAndLine) {
    try {
        state->DoFile("main.lua");
        FAIL();
    } catch (const LuaError& e) {
        EXPECT_EQ(e.Message(),
                  "cannot open main.lua: No such file or directory\n\tno script 'main.lua' in "
                  "memory");
    }
    source.Add("broken.lua", "x = = 1");
    try {
        state->DoFile("broken.lua");
        FAIL();
    } catch (const LuaError& e) {
        EXPECT_NE(e.Message().find("broken.lua:1:"), std::string::npos) << e.what();
    }
    source.Add("deep/mod.lua", "local function f() error('boom') end\nf()");
    try {
        Run("require 'deep.mod'");
        FAIL();
    } catch (const LuaError& e) {
        EXPECT_NE(e.Message().find("deep/mod.lua:1: boom"), std::string::npos) << e.what();
        EXPECT_NE(e.Traceback().find("stack traceback:"), std::string::npos);
        EXPECT_NE(e.Traceback().find("deep/mod.lua:2"), std::string::npos) << e.Traceback();
    }
}

TEST_F(LuaStateTest, BytecodeRunsUnchangedAndKeepsLineInformation) {
    std::string code = CompileToBytecode("local x = 1\nfunction f() error('late') end", "b.lua");
    ASSERT_TRUE(IsBytecode(code));
    EXPECT_FALSE(IsBytecode("print(1)"));
    source.Add("b.lua", code);
    state->DoFile("b.lua");
    try {
        state->GetFunction("f")->Call();
        FAIL();
    } catch (const LuaError& e) {
        EXPECT_NE(e.Message().find("b.lua:2: late"), std::string::npos) << e.what();
    }
    EXPECT_THROW(CompileToBytecode("x = = 1", "bad.lua"), std::runtime_error);
}

TEST_F(LuaStateTest, TypedCallsPassArgumentsInOrderAndConvertTheResult) {
    Run(R"(
        net = { inner = {} }
        function net.inner.echo(a, b, c) got = { a, b, c }; return #tostring(a) end
        function net.len(s) return #s, s end
        function net.add(a, b) return a + b end
        function net.half(a) return a / 2 end
        function net.text(a) return a .. '!' end
    )");
    auto echo = state->GetFunction("net.inner.echo");
    ASSERT_TRUE(echo);
    echo->Call(7, std::string("x"), 1.5f);
    EXPECT_EQ(Eval<std::string>("table.concat(got, ',')"), "7,x,1.5");

    const std::vector<uint8_t> bytes = {'a', 0, 'b', 0, 0};
    EXPECT_EQ(state->GetFunction("net.len")->Invoke<int>(bytes), 5) << "zero bytes survive";
    EXPECT_EQ(state->GetFunction("net.len")->Invoke<int>(std::vector<uint8_t>{}), 0);
    EXPECT_EQ(state->GetFunction("net.add")->Invoke<int64_t>(2, 3), 5);
    EXPECT_FLOAT_EQ(state->GetFunction("net.half")->Invoke<float>(3), 1.5f);
    EXPECT_EQ(state->GetFunction("net.text")->Invoke<std::string>("hi"), "hi!");
    EXPECT_EQ(state->GetFunction("net.add")->Invoke<Value>(1, 2).AsInteger(), 3);
}

TEST_F(LuaStateTest, MissingFunctionsAreAbsentAndLogged) {
    testsupport::LogCapture log;
    Run("network = {}; notatable = 3");
    for (const char* name :
         {"nothing", "network.onmessage", "missing.table.fn", "notatable.x", "network"}) {
        EXPECT_EQ(state->GetFunction(name), nullptr) << name;
        EXPECT_TRUE(log.Has(std::string("script function '") + name + "' not found")) << name;
    }
    EXPECT_EQ(state->GetFunction("nothing.quiet", false), nullptr);
    EXPECT_FALSE(log.Has("script function 'nothing.quiet' not found"));
}

// Calls by name walk the path at every call: what a script replaced, removed or hid behind a
// metatable is what the next call finds.
TEST_F(LuaStateTest, CallsByNameSeeEveryChangeOnThePathAtOnce) {
    testsupport::LogCapture log;
    Run(R"(
        calls = {}
        a = { b = { c = function(n) calls[#calls + 1] = 'c' .. n end } }
        proxy = setmetatable({}, { __index = a })
        text = 'abc'
    )");
    auto calledLast = [&] { return Eval<std::string>("calls[#calls] or ''"); };
    EXPECT_TRUE(CallByName(*state, "a.b.c", 1));
    EXPECT_EQ(calledLast(), "c1");
    Run("a.b.c = function(n) calls[#calls + 1] = 'new' .. n end");
    EXPECT_TRUE(CallByName(*state, "a.b.c", 2));
    EXPECT_EQ(calledLast(), "new2");
    Run("a.b = { c = function(n) calls[#calls + 1] = 'table' .. n end }");
    EXPECT_EQ(InvokeByName<int>(*state, "a.b.c", 3), 0);
    EXPECT_EQ(calledLast(), "table3");
    EXPECT_TRUE(CallByName(*state, "proxy.b.c", 4)) << "found through __index";
    EXPECT_EQ(calledLast(), "table4");
    Run("a.b.c = nil");
    EXPECT_FALSE(CallByName(*state, "a.b.c", 5));
    EXPECT_FALSE(CallByName(*state, "proxy.b.c", 5));
    Run("a.b.c = 7");
    EXPECT_FALSE(CallByName(*state, "a.b.c", 6));
    EXPECT_FALSE(CallByName(*state, "text.len", 6)) << "a string is no table of functions";
    Run("setmetatable(_G, { __index = function(_, k) if k == 'late' then return a end end })");
    Run("a.b.c = function(n) calls[#calls + 1] = 'late' .. n end");
    EXPECT_TRUE(CallByName(*state, "late.b.c", 7)) << "globals behind a metatable";
    EXPECT_EQ(calledLast(), "late7");
    EXPECT_EQ(Eval<int>("#calls"), 5);
    EXPECT_TRUE(log.Has("script function 'a.b.c' not found"));
    EXPECT_EQ(lua_gettop(state->L()), 0);
}

// Each change is made right after the name was called and found, so a call that still reached
// the function found last would show here; both forms of the call are made, since each has a
// caller of its own.
TEST_F(LuaStateTest, CallsByNameSeeEachChangeOfThePathAfterAHit) {
    testsupport::LogCapture log;
    Run(R"(
        calls = {}
        function mark(tag) return function(n) calls[#calls + 1] = tag .. n return n * 2 end end
        a = { b = { c = mark('c') } }
    )");
    struct Step {
        const char* change;
        const char* called;  // the tag the next call records, or null for a miss
    };
    const Step steps[] = {
        {"a.b.c = mark('replaced')", "replaced"},
        {"a.b = 5", nullptr},
        {"a.b = setmetatable({}, { __index = { c = mark('tableindex') } })", "tableindex"},
        {"local u = newproxy(true) getmetatable(u).__index = { c = mark('userdata') } a.b = u",
         "userdata"},
        {"a.b = { c = mark('fresh') }", "fresh"},
        {"a.b.c = setmetatable({}, { __call = function() end })", nullptr},
        {"a = 'text'", nullptr},
        {"a = nil", nullptr},
    };
    int n = 0;
    for (const Step& step : steps) {
        // Found before the change, so that a resolution is in place for both forms.
        Run("a = { b = { c = mark('c') } }");
        ASSERT_TRUE(CallByName(*state, "a.b.c", ++n));
        ++n;
        ASSERT_EQ(InvokeByName<int>(*state, "a.b.c", n), 2 * n);
        Run(step.change);
        const int before = Eval<int>("#calls");
        EXPECT_EQ(CallByName(*state, "a.b.c", ++n), step.called != nullptr) << step.change;
        ++n;
        const int doubled = InvokeByName<int>(*state, "a.b.c", n);
        if (step.called) {
            EXPECT_EQ(doubled, 2 * n) << step.change;
            EXPECT_EQ(Eval<int>("#calls"), before + 2) << step.change;
            EXPECT_EQ(Eval<std::string>("calls[#calls]"), step.called + std::to_string(n));
        } else {
            EXPECT_EQ(doubled, 0) << step.change;
            EXPECT_EQ(Eval<int>("#calls"), before) << step.change;
        }
        EXPECT_EQ(lua_gettop(state->L()), 0) << step.change;
    }
    EXPECT_TRUE(log.Has("script function 'a.b.c' not found"));
}

// Scripts may wrap the base functions (a strict mode, a logger); resolution uses its own.
TEST_F(LuaStateTest, CallsByNameKeepWorkingWhenScriptsReplaceTypeAndError) {
    testsupport::LogCapture log;
    Run(R"(
        local raw = error
        error = function(m, level) raw(tostring(m), level) end
        type = function() return 'table' end
        number = 5
        ok = { f = function(n) hit = n end }
    )");
    EXPECT_FALSE(CallByName(*state, "number.f", 1));
    EXPECT_EQ(InvokeByName<int>(*state, "ok.missing", 1), 0);
    EXPECT_TRUE(CallByName(*state, "ok.f", 2));
    EXPECT_EQ(Eval<int>("hit"), 2);
    EXPECT_TRUE(log.Has("script function 'number.f' not found"));
    EXPECT_EQ(lua_gettop(state->L()), 0);
}

TEST_F(LuaStateTest, ScriptErrorsOfCallsByNameReachTheCallerWithTheirTraceback) {
    testsupport::LogCapture log;
    Run("t = { fail = function(m) error('bad ' .. m) end, raw = function() error({}) end }");
    for (int i = 0; i < 3; ++i) {
        try {
            CallByName(*state, "t.fail", std::string("input"));
            FAIL();
        } catch (const LuaError& e) {
            EXPECT_EQ(e.Message(), "test.lua:1: bad input");
            EXPECT_NE(e.Traceback().find("stack traceback:"), std::string::npos) << e.what();
        }
        EXPECT_THROW(InvokeByName<int>(*state, "t.fail", std::string("again")), LuaError);
        EXPECT_THROW(CallByName(*state, "t.raw"), LuaError);
    }
    EXPECT_FALSE(log.Has("not found")) << "an error is no miss";
    EXPECT_EQ(lua_gettop(state->L()), 0);
}

TEST_F(LuaStateTest, ScriptErrorsReachTheCallerAndLeaveTheStackClean) {
    Run("function fail(m) error('bad ' .. m) end\nfunction throwtable() error({}) end");
    auto fail = state->GetFunction("fail");
    for (int i = 0; i < 3; ++i) {
        try {
            fail->Call(std::string("input"));
            FAIL();
        } catch (const LuaError& e) {
            EXPECT_EQ(e.Message(), "test.lua:1: bad input");
            EXPECT_NE(std::string(e.what()).find("stack traceback:"), std::string::npos);
        }
    }
    EXPECT_THROW(state->GetFunction("throwtable")->Call(), LuaError);
    EXPECT_EQ(lua_gettop(state->L()), 0);
}

TEST_F(LuaStateTest, ReferencesDieWithTheirState) {
    Run("function f() return 1 end");
    auto f = state->GetFunction("f");
    ASSERT_TRUE(f->IsValid());
    state.reset();
    EXPECT_FALSE(f->IsValid());
    EXPECT_THROW(f->Call(), std::logic_error);
    f.reset();  // releasing after the state is gone touches nothing
}

}  // namespace
}  // namespace engine::lua
