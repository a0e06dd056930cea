#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/Engine.h"
#include "engine/lua/LuaBinder.h"
#include "engine/lua/LuaFunction.h"
#include "engine/lua/LuaState.h"
#include "engine/lua/LuaTestSupport.h"
#include "host/pathfinding/PosAStar.h"

namespace host {
namespace {

struct PathScriptTest : ::testing::Test {
    engine::Engine engine;
    luatest::MemorySource source;
    engine::lua::LuaState state{&source};
    engine::Node* node = engine::Node::Create("map");

    PathScriptTest() {
        state.Bind();
        engine::lua::PushObject(state.L(), node);
        lua_setglobal(state.L(), "holder");
        Run("open3 = '3,3\\n1,1,1\\n1,1,1\\n1,1,1'");
    }
    void Run(const std::string& code) { state.DoString(code, "t.lua"); }
    template <class R>
    R Eval(const std::string& expression) {
        Run("function __eval() return " + expression + " end");
        return state.GetFunction("__eval")->Invoke<R>();
    }
};

TEST_F(PathScriptTest, PointListGridIsBuiltAndSearchedFromScripts) {
    Run(R"(
        grid = AStarPath.New(open3)
        route = grid:FindPath(grid:GetPoint(0, 0), grid:GetPoint(2, 2))
        text = ''
        for i, p in ipairs(route) do text = text .. p:ToString() .. ';' end
        grid:SetMapWidthAndHeigth(30, 30)
        centre = grid:GetPosition(grid:GetPoint(1, 1))
        p = AStarPoint.New(4, 6)
        p.closed = true
    )");
    EXPECT_EQ(Eval<std::string>("text"), "0, 0;1, 0;2, 0;2, 1;2, 2;");
    EXPECT_TRUE(Eval<bool>("route[3] == grid:GetPoint(2, 0) and route[3].closed"));
    EXPECT_TRUE(Eval<bool>("centre.x == 0 and centre.y == 0 and centre.z == 0"));
    EXPECT_TRUE(
        Eval<bool>("grid:CanMove(2, 2) and not grid:CanMove(3, 0) and grid:GetPoint(3, 0) == nil"));
    EXPECT_EQ(Eval<int>("p:Distance(grid:GetPoint(0, 0))"), 2147483647);
    EXPECT_TRUE(Eval<bool>("p:IsEqual(AStarPoint.New(4, 6)) and p:Finded() == p"));
    EXPECT_NE(Eval<std::string>("select(2, pcall(AStarPath.New, '3,3\\n1,1,1,1'))")
                  .find("map text, line 2: more than the 3 entries"),
              std::string::npos);
}

TEST_F(PathScriptTest, MovementComponentGivesRoutesAsListsOfPositions) {
    Run(R"(
        finder = holder:AddComponent('PosAStar')
        finder:InitStar(open3)
        P = engine.Position.New
        route = finder:FindPath(P(0, 0), P(2, 2))
        raw = finder:FindPathRaw(P(2, 2), P(0, 0))
        corners = finder:FindPath2(P(0, 0), P(2, 2))
        cells = finder:FindPathOther({1.9, 0.2}, {1, 2.5, 0})
        route[1].X = 7
    )");
    EXPECT_NE(node->GetComponent<PosAStar>(), nullptr);
    EXPECT_TRUE(Eval<bool>("finder == holder:GetComponent('PosAStar')"));
    EXPECT_EQ(Eval<int>("#route"), 5);
    EXPECT_EQ(Eval<std::string>("route[2]:ToString() .. raw[2]:ToString()"),
              "Position: (1, 0)Position: (1, 2)");
    // Each position is the script's own copy.
    EXPECT_EQ(Eval<int>("finder:FindPath(P(0, 0), P(2, 2))[1].X + route[1].X"), 7);
    EXPECT_EQ(Eval<std::string>("corners[2].x .. ',' .. corners[2].y .. ',' .. corners[2].z"),
              "2,0,0");
    EXPECT_EQ(Eval<int>("#corners * 10 + #cells"), 33);
    EXPECT_TRUE(Eval<bool>("finder:CanMove(0, 0) and finder:RandomCanRun().X >= 0"));
}

TEST_F(PathScriptTest, ScriptsChangeCostsAndReplaceTheGrid) {
    Run(R"(
        finder = holder:AddComponent('PosAStar')
        finder:InitStar(open3)
        P = engine.Position.New
        finder:BlockCell(1, 0)
        finder:BlockCell(1, 1)
        finder:BlockCell(1, 2)
        blocked = #finder:FindPath(P(0, 0), P(2, 0))
        finder:UnblockCell(1, 2)
        finder:SetCellCost(1, 2, 3)
        around = #finder:FindPath(P(0, 0), P(2, 0))
        ok, err = pcall(finder.SetCellCost, finder, 1, 1, 0.5)
        dims = finder.mAStar.DimX * 10 + finder.mAStar.DimY
        finder.mAStar = engine.Grid.New(5, 1)
        long = #finder:FindPathRaw(P(0, 0), P(4, 0))
        outside = select(2, pcall(finder.FindPathRaw, finder, P(0, 0), P(0, 1)))
    )");
    EXPECT_EQ(Eval<int>("blocked"), 0);
    EXPECT_EQ(Eval<int>("around"), 7);
    EXPECT_FALSE(Eval<bool>("ok"));
    EXPECT_NE(
        Eval<std::string>("err").find(
            "Argument with value 0.5 is invalid. The cost of traversing a cell cannot be less "
            "than one"),
        std::string::npos);
    EXPECT_EQ(Eval<int>("dims"), 33);
    EXPECT_EQ(Eval<int>("long"), 5);
    EXPECT_NE(Eval<std::string>("outside").find(
                  "The y-coordinate 1 is outside of the expected range [0...1])"),
              std::string::npos);
    EXPECT_EQ(node->GetComponent<PosAStar>()->mAStar->DimX, 5);
}

// Scripts rely on exactly these names: one missing or misspelt breaks a shipped script.
TEST(PathScriptSurface, TypesCarryExactlyTheirScriptNames) {
    using Names = std::set<std::string>;
    struct Case {
        const char* type;
        Names operations;
        Names properties;
    } cases[] = {
        {"AStarPath",
         {"SetMapWidthAndHeigth", "GetPosition", "RandomCanRun", "CanMove", "FindPath", "GetPoint"},
         {}},
        {"AStarPoint",
         {"IsEqual", "Distance", "Finded", "ToString"},
         {"x", "y", "canRun", "closed"}},
        {"PosAStar",
         {"InitStar", "CanMove", "RandomCanRun", "BlockCell", "UnblockCell", "SetCellCost",
          "FindPath", "FindPathRaw", "FindPath2", "FindPathOther", "SetMapWidthAndHeigth",
          "GetPosition"},
         {"mAStar"}},
    };
    for (const auto& c : cases) {
        const engine::TypeInfo* type = engine::TypeRegistry::Instance().Find(c.type);
        ASSERT_NE(type, nullptr) << c.type;
        Names operations, properties;
        for (const auto& m : type->methods) operations.insert(m.name);
        for (const auto& p : type->properties) {
            properties.insert(p.name);
            EXPECT_TRUE(p.writable) << c.type << "." << p.name;
        }
        EXPECT_EQ(operations, c.operations) << c.type;
        EXPECT_EQ(properties, c.properties) << c.type;
        EXPECT_EQ(type->FullName(), c.type);
    }
    EXPECT_FALSE(engine::TypeRegistry::Instance().Find("AStarPath")->constructors.empty());
    EXPECT_FALSE(engine::TypeRegistry::Instance().Find("AStarPoint")->constructors.empty());
    EXPECT_TRUE(engine::TypeRegistry::Instance().Find("PosAStar")->addTo);
}

}  // namespace
}  // namespace host
