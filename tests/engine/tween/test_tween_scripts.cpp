/*
 * Drives the tween library from Lua and checks the outcome from C++. The fixture exposes one node
 * and its image to scripts as the globals box and img. Each test runs a script that creates
 * tweens, steps the engine by quarter seconds, then reads the results from the C++ objects or
 * through Eval.
 */
#include <gtest/gtest.h>

#include <lua.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/lua/LuaBinder.h"
#include "engine/lua/LuaFunction.h"
#include "engine/lua/LuaState.h"
#include "engine/lua/LuaTestSupport.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"

namespace engine {
namespace {

struct TweenScriptTest : ::testing::Test {
    Engine engine;
    luatest::MemorySource source;
    // Keeps a pointer to source, so source must be declared first: members are destroyed in
    // reverse order, and the state goes before it.
    lua::LuaState state{&source};
    Node* node = Node::Create("box");
    Image* image = node->AddComponent<Image>();

    TweenScriptTest() {
        state.Bind();
        lua::PushObject(state.L(), node);
        lua_setglobal(state.L(), "box");
        lua::PushObject(state.L(), image);
        lua_setglobal(state.L(), "img");
    }
    void Run(const std::string& code) { state.DoString(code, "t.lua"); }
    // Wraps the expression in a global Lua function and calls it. The text must be an expression,
    // not a statement, and can see only globals, which is why the scripts leave done, level and t
    // without local.
    template <class R>
    R Eval(const std::string& expression) {
        Run("function __eval() return " + expression + " end");
        return state.GetFunction("__eval")->Invoke<R>();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(0.25f);
    }
};

TEST_F(TweenScriptTest, ShortcutsChainSettingsAndCallBack) {
    Run(R"(
        done = 0
        box:DOMoveX(40, 1):SetEase(engine.Ease.Linear):SetDelay(0.5):OnComplete(function()
            done = done + 1
        end)
        img:DOFade(0, 1):SetEase(engine.Ease.InQuad)
        box:DOScale(3, 1):SetLoops(2, engine.LoopType.Yoyo):SetEase(engine.Ease.Linear)
    )");
    Frames(4);
    // After 1 s the delayed move has run half of its second: 20 of 40. The scale has just ended
    // its first pass at 3, and two frames later it is halfway back to 1.
    EXPECT_NEAR(node->localPosition.x, 20, 1e-3);
    EXPECT_FLOAT_EQ(image->color.a, 0);
    EXPECT_FLOAT_EQ(node->localScale.x, 3);
    Frames(2);
    EXPECT_EQ(Eval<int>("done"), 1);
    EXPECT_NEAR(node->localScale.x, 2, 1e-3) << "on its way back";
}

TEST_F(TweenScriptTest, SequencesAndGetterSetterTweens) {
    Run(R"(
        log = {}
        level = 0
        local s = engine.Tweening.Sequence()
        s:Append(engine.Tweening.To(function() return level end, function(v) level = v end, 10, 1)
                 :SetEase(engine.Ease.Linear))
        s:AppendCallback(function() log[#log + 1] = 'half' end)
        s:AppendInterval(0.5)
        s:Append(box:DOLocalMove({0, 8, 0}, 1):SetEase(engine.Ease.Linear))
        s:Join(img:DOColor({1, 0, 0, 1}, 1))
        s:OnComplete(function() log[#log + 1] = 'end' end)
        total = s:Duration()
        tint = {1, 1, 1, 1}
        engine.Tweening.To(function() return tint end, function(v) tint = v end, {0, 0, 0, 0}, 1)
            :SetEase(engine.Ease.Linear):SetId(7)
    )");
    // The sequence adds up to 1 + 0.5 + 1 seconds, as the joined colour tween runs beside the last
    // move. The ten frames stepped below cover it exactly.
    EXPECT_FLOAT_EQ(Eval<float>("total"), 2.5f);
    Frames(2);
    EXPECT_NEAR(Eval<float>("level"), 5, 1e-4);
    EXPECT_NEAR(Eval<float>("tint[1]"), 0.5, 1e-4) << "colours come back as 4 numbers";
    EXPECT_EQ(Eval<int>("engine.Tweening.Kill('7')"), 1) << "numeric ids match their text";
    Frames(8);
    EXPECT_EQ(Eval<std::string>("table.concat(log, ',')"), "half,end");
    EXPECT_FLOAT_EQ(node->localPosition.y, 8);
    EXPECT_FLOAT_EQ(image->color.g, 0);
}

TEST_F(TweenScriptTest, KillingFromScriptsAndFailingCallbacks) {
    Run(R"(
        t = box:DOMoveY(10, 1)
        t:OnUpdate(function() t:Kill() end)
        box:DOScale(2, 1):OnComplete(function() error('boom') end)
        count = engine.Tweening.TotalActiveTweens()
    )");
    // The count was stored before any frame ran, so it still includes the tween that kills itself
    // in its first update.
    EXPECT_EQ(Eval<int>("count"), 2);
    Frames(5);
    EXPECT_FALSE(Eval<bool>("t:IsActive()")) << "scripts keep the tweens they hold";
    EXPECT_FLOAT_EQ(node->localScale.x, 2) << "a failing callback is logged, not thrown";
    EXPECT_EQ(Eval<int>("box:DOKill()"), 0);
}

}  // namespace
}  // namespace engine
