#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "LuaTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneLoader.h"
#include "engine/lua/LuaFunction.h"
#include "engine/lua/LuaState.h"

namespace engine::lua {
namespace {

// A component with a field, to see clones carry component values.
class Marker : public Behaviour {
    GH_TYPE_BODY(Marker)

public:
    int level = 0;
    static int hooks;

protected:
    void OnDestroy() override { ++hooks; }
};
int Marker::hooks = 0;

GH_TYPE(Marker, "Marker") {
    t.Base<Behaviour>().Component();
    t.Field("level", &Marker::level);
}

struct SceneScriptTest : ::testing::Test {
    Engine engine;
    luatest::MemorySource source;
    LuaState state{&source};

    SceneScriptTest() { state.Bind(); }
    void Run(const std::string& code) { state.DoString(code, "t.lua"); }
    template <class R>
    R Eval(const std::string& expression) {
        Run("function __eval() return " + expression + " end");
        return state.GetFunction("__eval")->Invoke<R>();
    }
    std::string Error(const std::string& code) {
        try {
            Run(code);
        } catch (const LuaError& e) {
            return e.Message();
        }
        return "(no error)";
    }
};

TEST_F(SceneScriptTest, ScriptsCreateCloneFindAndArrangeNodes) {
    Run(R"(
        local N, O = engine.Node, engine.Object
        root = N.New('root')
        root.tag = 'Top'
        a = N.New('a'); a:SetParent(root)
        b = N.New('b'); b:SetParent(root)
        leaf = N.New('leaf'); leaf:SetParent(a)
        m = a:AddComponent('Marker'); m.level = 7
        leaf:AddComponent('Marker').level = 3
        copy = O.Instantiate(a, root)
        b:SetAsFirstSibling()
    )");
    EXPECT_EQ(Eval<std::string>("copy.name .. ' ' .. copy.parent.name .. ' ' .. copy.childCount"),
              "a(Clone) root 1");
    EXPECT_EQ(Eval<int>("copy:GetComponent('Marker').level"), 7) << "component values are copied";
    EXPECT_EQ(Eval<int>("copy:Find('leaf'):GetComponent('Marker').level"), 3);
    EXPECT_TRUE(Eval<bool>("copy:GetComponent('Marker') ~= m")) << "a copy, not the original";
    EXPECT_EQ(Eval<std::string>("root:GetChild(0).name .. root:GetChild(1).name .. "
                                "root:GetChild(2).name"),
              "ba" "a(Clone)");
    EXPECT_EQ(Eval<int>("#root:GetComponentsInChildren('Marker', false)"), 4);
    EXPECT_EQ(Eval<int>("leaf:GetComponentInParent('Marker').level"), 3);
    EXPECT_EQ(Eval<int>("root:GetComponentInChildren('Marker', false).level"), 7);
    EXPECT_TRUE(Eval<bool>("engine.Scene.Find('root/a/leaf') == leaf"));
    EXPECT_TRUE(Eval<bool>("engine.Scene.FindWithTag('Top') == root"));
    EXPECT_TRUE(Eval<bool>("engine.Scene.Find('root/missing') == nil"));

    // Re-parenting keeps the world position when asked, the local one otherwise.
    Run(R"(
        root.localPosition = Vector3.New(10, 0, 0)
        root.localScale = Vector3.New(2, 2, 2)
        root.localRotation = Quaternion.Euler(0, 0, 90)
        free = engine.Node.New('free')
        free.localPosition = Vector3.New(1, 2, 3)
        free:SetParent(root, true)
        kept = engine.Node.New('kept')
        kept.localPosition = Vector3.New(1, 2, 3)
        kept:SetParent(root, false)
    )");
    EXPECT_TRUE(Eval<bool>("free.position == Vector3.New(1, 2, 3)"));
    EXPECT_TRUE(Eval<bool>("free.localScale == Vector3.New(0.5, 0.5, 0.5)"));
    EXPECT_TRUE(Eval<bool>("kept.localPosition == Vector3.New(1, 2, 3)"));
    EXPECT_TRUE(Eval<bool>("kept.position == Vector3.New(6, 2, 6)"))
        << "scaled by 2, turned a quarter about z, moved by 10 in x";
}

// Reads taken right after a destruction and again after the end of the frame. Destroy defers:
// the node stays in its tree, counted, found and readable, until the frame ends; after it, it
// is gone everywhere at once. DestroyImmediate is gone at once.
TEST_F(SceneScriptTest, DestructionIsSeenAlikeEverywhereAndTakesEffectAtTheEndOfTheFrame) {
    Run(R"(
        local N = engine.Node
        root = N.New('root')
        for _, name in ipairs({'a', 'b', 'c', 'd'}) do N.New(name):SetParent(root) end
        b, c, d = root:Find('b'), root:Find('c'), root:Find('d')
        b:AddComponent('Marker')
        function read(code)
            local ok, v = pcall(loadstring('return ' .. code))
            if not ok then return 'error' end
            return tostring(v)
        end
    )");
    Marker::hooks = 0;
    Run("engine.Object.Destroy(b); engine.Object.DestroyImmediate(d)");
    struct Case {
        const char* read;
        const char* now;
        const char* nextFrame;
    };
    const Case cases[] = {
        {"root.childCount", "3", "2"},
        {"root:Find('b') ~= nil", "true", "false"},
        {"root:GetChild(1).name", "b", "c"},
        {"b.name", "b", "error"},
        {"b:GetComponent('Marker') == nil", "true", "error"},
        {"engine.Scene.Find('root/b') ~= nil", "true", "false"},
        {"root:Find('d') ~= nil", "false", "false"},
        {"d.name", "error", "error"},
        {"c.name", "c", "c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.read);
        EXPECT_EQ(Eval<std::string>("read([[" + std::string(c.read) + "]])"), c.now);
    }
    EXPECT_EQ(Marker::hooks, 0) << "the destruction hook waits for the end of the frame";
    EXPECT_NE(Error("engine.Node.New('late'):SetParent(b)").find("it is destroyed"),
              std::string::npos)
        << "nothing is added under a node that is going";
    EXPECT_NE(Error("engine.Object.Instantiate(c, b)").find("it is destroyed"), std::string::npos);
    EXPECT_NE(Error("b:AddComponent('Marker')").find("it is destroyed"), std::string::npos);

    engine.Step(0.02f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.read);
        EXPECT_EQ(Eval<std::string>("read([[" + std::string(c.read) + "]])"), c.nextFrame);
    }
    EXPECT_EQ(Marker::hooks, 1);

    Run("engine.Object.Destroy(c, 0.5)");
    engine.Step(0.25f);
    EXPECT_EQ(Eval<int>("root.childCount"), 2) << "a delayed destruction waits its time";
    engine.Step(0.3f);
    engine.Step(0.01f);
    EXPECT_EQ(Eval<int>("root.childCount"), 1);
}

}  // namespace
}  // namespace engine::lua

namespace engine::lua {
namespace {

// Scripts reach scrollbars and the scroll view's links to them under `engine`.
TEST_F(SceneScriptTest, ScriptsDriveAScrollbarLinkedToAScrollView) {
    SceneLoader::BuildNode(nlohmann::json::parse(R"({"name": "View", "rect": {"sizeDelta": [200, 100]},
        "components": [{"type": "ScrollRect", "fields": {"content": "Content", "horizontal": false}}],
        "children": [
          {"name": "Content", "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 400]}},
          {"name": "Bar", "rect": {"sizeDelta": [20, 100]},
           "components": [{"type": "Scrollbar", "fields": {"handleRect": "Area/Handle"}}],
           "children": [{"name": "Area", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
             "children": [{"name": "Handle", "rect": {}}]}]}]})"),
                           nullptr, engine, "test");
    engine.Step(1.0f / 30);
    Run(R"(
        view = engine.Scene.Find('View'):GetComponent('ScrollRect')
        bar = engine.Scene.Find('View/Bar'):GetComponent('Scrollbar')
        bar.direction = 2
        bar.numberOfSteps = 0
        view.verticalScrollbar = bar
        view.verticalScrollbarVisibility = 1
        view.scrollSensitivity = 12
    )");
    engine.Step(1.0f / 30);
    EXPECT_FLOAT_EQ(Eval<float>("bar.size"), 0.25f);
    EXPECT_FLOAT_EQ(Eval<float>("bar.value"), 1);
    Run("bar.value = 0");
    EXPECT_FLOAT_EQ(Eval<float>("view.verticalNormalizedPosition"), 0);
    EXPECT_FLOAT_EQ(Eval<float>("bar.handleRect.anchorMax.y"), 0.25f);
    EXPECT_TRUE(Eval<bool>("view.verticalScrollbar == bar"));
}

}  // namespace
}  // namespace engine::lua
