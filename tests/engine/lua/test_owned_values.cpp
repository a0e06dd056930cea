#include <gtest/gtest.h>

#include "LuaTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/lua/LuaBinder.h"
#include "engine/lua/LuaFunction.h"
#include "engine/lua/LuaState.h"

namespace engine::lua {
namespace {

// A value the host makes fresh for each call and keeps no reference to.
class Token : public Object {
    GH_TYPE_BODY(Token)

public:
    explicit Token(int v = 0) : value(v) {}
    ~Token() override { ++destroyed; }
    int value;
    static int destroyed;
};
int Token::destroyed = 0;

GH_TYPE(Token, "Token") {
    t.Base<Object>();
    t.Field("value", &Token::value);
}

class TokenMaker : public Behaviour {
    GH_TYPE_BODY(TokenMaker)

public:
    Value Make(int v) { return Value::Owned(std::make_shared<Token>(v)); }
    Value MakeList(int n) {
        ValueList list;
        for (int i = 1; i <= n; ++i) list.push_back(Value::Owned(std::make_shared<Token>(i)));
        return list;
    }
    int Read(Token* token) { return token ? token->value : -1; }
};

GH_TYPE(TokenMaker, "TokenMaker") {
    t.Base<Behaviour>().Component();
    t.Method("Make", &TokenMaker::Make);
    t.Method("MakeList", &TokenMaker::MakeList);
    t.Method("Read", &TokenMaker::Read);
}

struct OwnedValueTest : ::testing::Test {
    Engine engine;
    luatest::MemorySource source;
    LuaState state{&source};
    Node* node = Node::Create("holder");

    OwnedValueTest() {
        state.Bind();
        PushObject(state.L(), node);
        lua_setglobal(state.L(), "holder");
    }
    void Run(const std::string& code) { state.DoString(code, "t.lua"); }
    template <class R>
    R Eval(const std::string& expression) {
        Run("function __eval() return " + expression + " end");
        return state.GetFunction("__eval")->Invoke<R>();
    }
};

TEST_F(OwnedValueTest, ScriptsAttachComponentsByTypeName) {
    Run("maker = holder:AddComponent('TokenMaker')");
    EXPECT_NE(node->GetComponent<TokenMaker>(), nullptr);
    EXPECT_TRUE(Eval<bool>("holder:GetComponent('TokenMaker') == maker"));
    EXPECT_TRUE(Eval<bool>("holder:GetComponent('Token') == nil"));
    EXPECT_NE(Eval<std::string>("select(2, pcall(holder.AddComponent, holder, 'Token'))")
                  .find("there is no component type 'Token'"),
              std::string::npos);
}

TEST_F(OwnedValueTest, AnOwnedValueLivesAsLongAsTheScriptHoldsIt) {
    node->AddComponent<TokenMaker>();
    Token::destroyed = 0;
    Run("maker = holder:GetComponent('TokenMaker'); kept = maker:Make(7); list = maker:MakeList(3)"
        "; maker:Make(9); collectgarbage(); collectgarbage()");
    EXPECT_EQ(Token::destroyed, 1);  // only the one no script kept
    EXPECT_EQ(Eval<int>("kept.value"), 7);
    EXPECT_EQ(Eval<int>("list[3].value + #list"), 6);
    EXPECT_EQ(Eval<int>("maker:Read(kept)"), 7);
    Run("kept = nil; list = nil; collectgarbage(); collectgarbage()");
    EXPECT_EQ(Token::destroyed, 5);
}

TEST(OwnedValue, ReadsAsAnObjectOnTheHostSide) {
    auto token = std::make_shared<Token>(3);
    Value v = Value::Owned(token);
    EXPECT_TRUE(v.IsObject());
    EXPECT_STREQ(v.KindName(), "object");
    EXPECT_EQ(ValueTraits<Token*>::From(v), token.get());
    EXPECT_TRUE(Value::Owned(nullptr).IsNil());
}

}  // namespace
}  // namespace engine::lua
