/*
 * Exercises the two sorts of pool that PoolGameMgr keeps. Named pools are filled with template
 * clones when they are created and then move nodes between a stack and their callers; typed pools
 * start empty and hold only what was released to them. Both hand objects out last in, first out,
 * and a new pool under the same name or type takes the place of the old one. The last test covers
 * PoolKey, the text derived from a C++ type.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/mvc/Facade.h"
#include "host/resources/PoolGameMgr.h"
#include "support/LogCapture.h"

namespace {

using engine::LogLevel;
using engine::Node;
using host::PoolGameMgr;

using testsupport::LogCapture;
using testsupport::LogLine;

// Plain payload for the typed pool, with an id so that the callback trace shows which element was
// passed.
struct Bullet {
    int id = 0;
};

// Members are built in the order they are declared, and that order matters: the engine stands
// before the first node is created, and the manager is added to a node that already exists.
class PoolGameMgrTest : public ::testing::Test {
protected:
    // The facade is a process-wide instance, so it is dropped after each test to keep
    // registrations from reaching the next one. This runs before the engine member is destroyed.
    void TearDown() override { engine::mvc::Facade::ResetInstance(); }

    engine::Engine engine;
    Node* main = Node::Create("Main");
    PoolGameMgr* pools = main->AddComponent<PoolGameMgr>();
    std::shared_ptr<engine::Template> coin =
        engine::Template::Parse(R"({"name": "Coin"})", "coin.json");
};

TEST_F(PoolGameMgrTest, APoolGivesOutWhatItMadeThenNoneWithTwoWarningsWhateverItsMaximum) {
    // The maximum does not limit the pool: with 0 it still hands out its three objects, and with
    // 100 it still refuses to make a fourth. Each round reuses the name "coins" and so replaces
    // the pool of the round before.
    for (int maxSize : {0, 3, 100}) {
        SCOPED_TRACE("maxSize " + std::to_string(maxSize));
        auto pool = pools->CreatePool("coins", 3, maxSize, coin);
        Node* root = pools->PoolRootObject();
        ASSERT_EQ(root->GetName(), "ObjectPool");
        EXPECT_EQ(root->GetParent(), main);
        EXPECT_EQ(pool->poolRoot.Get(), root);
        EXPECT_EQ(pool->poolSize, 3);
        EXPECT_EQ(pool->maxSize, maxSize);

        // Capturing starts after the pool is created, so the list holds only what the Get calls
        // log.
        LogCapture log;
        std::vector<Node*> out;
        for (int i = 0; i < 3; ++i) out.push_back(pools->Get("coins"));
        for (Node* n : out) {
            ASSERT_NE(n, nullptr);
            EXPECT_EQ(n->GetName(), "Coin(Clone)");
            EXPECT_TRUE(n->IsActiveInHierarchy());
            EXPECT_EQ(n->GetParent(), root) << "callers move it where they need it";
        }
        EXPECT_TRUE(out[0] != out[1] && out[1] != out[2] && out[0] != out[2]);
        EXPECT_TRUE(log.lines.empty());

        // The fourth request finds the stack empty. It must give null and log both warnings, in
        // this order.
        EXPECT_EQ(pools->Get("coins"), nullptr);
        EXPECT_EQ(
            log.lines,
            (std::vector<LogLine>{
                {LogLevel::Warning, "No object available & cannot grow pool: coins"},
                {LogLevel::Warning,
                 "No object available in pool. Consider setting fixedSize to false.: coins"}}));
    }
}

TEST_F(PoolGameMgrTest, ReleasedObjectsComeBackInactiveUnderTheRootAndInReverseOrder) {
    pools->CreatePool("coins", 3, 3, coin);
    Node* a = pools->Get("coins");
    Node* b = pools->Get("coins");
    Node* c = pools->Get("coins");
    Node* board = Node::Create("Board");
    // Moving the nodes under another parent gives Release something to undo; left under the root,
    // the parent check below would prove nothing.
    for (Node* n : {a, b, c}) n->SetParent(board);
    a->localPosition = {4, 5, 6};

    // Released as a, b, c, so c ends on top of the stack and is the first to come back.
    for (Node* n : {a, b, c}) pools->Release("coins", n);
    for (Node* n : {a, b, c}) {
        EXPECT_FALSE(n->GetActiveSelf());
        EXPECT_EQ(n->GetParent(), pools->PoolRootObject());
    }
    // Release changes the parent and the active flag but not the placement, so whoever takes the
    // object next gets the old position and has to set its own.
    EXPECT_EQ(a->localPosition.x, 4) << "the local placement is kept";

    EXPECT_EQ(pools->Get("coins"), c);
    EXPECT_EQ(pools->Get("coins"), b);
    EXPECT_EQ(pools->Get("coins"), a);
}

TEST_F(PoolGameMgrTest, MisuseIsLoggedAndAnsweredWithNone) {
    auto pool = pools->CreatePool("coins", 1, 1, coin);
    Node* stray = Node::Create("Stray");
    struct Case {
        const char* name;
        std::function<void()> act;
        LogLine expected;
    };
    // Each misuse must log exactly one line and leave both sides alone: the pool keeps its single
    // waiting object, and the stray node stays active and without a parent.
    const std::vector<Case> cases = {
        {"get from an unknown pool",
         [&] { EXPECT_EQ(pools->Get("gems"), nullptr); },
         {LogLevel::Error, "Invalid pool name specified: gems"}},
        {"release to an unknown pool",
         [&] { pools->Release("gems", stray); },
         {LogLevel::Warning, "No pool available with name: gems"}},
        {"a pool asked to take an object under another name",
         [&] { pool->ReturnObjectToPool(stray, "gems"); },
         {LogLevel::Error, "Trying to add object to incorrect pool coins "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        c.act();
        EXPECT_EQ(log.lines, std::vector<LogLine>{c.expected});
        EXPECT_EQ(pool->availableObjStack.size(), 1u);
        EXPECT_TRUE(stray->GetActiveSelf());
        EXPECT_EQ(stray->GetParent(), nullptr);
    }
    EXPECT_EQ(pools->GetPool("gems"), nullptr);
}

TEST_F(PoolGameMgrTest, ANewPoolReplacesTheOldOneOfTheSameNameAndLeavesItsObjects) {
    auto gem = engine::Template::Parse(R"({"name": "Gem"})", "gem.json");
    auto first = pools->CreatePool("loot", 1, 1, coin);
    auto second = pools->CreatePool("loot", 2, 2, gem);
    EXPECT_EQ(pools->GetPool("loot"), second);
    // One Coin from the replaced pool plus two Gems make three children: replacing a pool destroys
    // nothing it had made.
    EXPECT_EQ(pools->PoolRootObject()->GetChildCount(), 3);
    EXPECT_EQ(pools->Get("loot")->GetName(), "Gem(Clone)");
}

TEST_F(PoolGameMgrTest, AnObjectDestroyedWhileWaitingIsNotHandedOut) {
    pools->CreatePool("coins", 2, 2, coin);
    Node* a = pools->Get("coins");
    Node* b = pools->Get("coins");
    pools->Release("coins", a);
    pools->Release("coins", b);
    // b was released last and lies on top of the stack, so Get has to pass over the destroyed node
    // to reach a.
    engine::Object::Destroy(b);
    EXPECT_EQ(pools->Get("coins"), a);
}

TEST_F(PoolGameMgrTest, TypedPoolHandsBackWhatWasReleasedThroughItsCallbacks) {
    std::vector<std::string> calls;
    auto pool = pools->CreatePool<Bullet>(
        [&](const std::shared_ptr<Bullet>& b) { calls.push_back("get " + std::to_string(b->id)); },
        [&](const std::shared_ptr<Bullet>& b) {
            calls.push_back("release " + std::to_string(b->id));
        });
    EXPECT_EQ(pools->GetPool<Bullet>(), pool);
    // Unlike a named pool, which answers null when it is empty, an empty typed pool throws.
    EXPECT_THROW(pools->Get<Bullet>(), std::logic_error) << "the pool never creates elements";

    auto one = std::make_shared<Bullet>(Bullet{1});
    auto two = std::make_shared<Bullet>(Bullet{2});
    LogCapture log;
    pools->Release<Bullet>(one);
    pools->Release<Bullet>(two);
    EXPECT_TRUE(log.lines.empty());
    // The second release of the same element is logged as an error yet still runs the callback and
    // pushes, which leaves the stack as one, two, two.
    pools->Release<Bullet>(two);
    EXPECT_EQ(log.lines,
              (std::vector<LogLine>{
                  {LogLevel::Error,
                   "Internal error. Trying to destroy object that is already released to pool."}}));
    EXPECT_EQ(pool->countInactive(), 3) << "a double release is still pushed";
    // Nothing is created by the pool, so the total stays 0 while three entries wait, and the
    // active count comes out as 0 - 3 = -3.
    EXPECT_EQ(pool->countAll(), 0);
    EXPECT_EQ(pool->countActive(), -3);

    EXPECT_EQ(pools->Get<Bullet>(), two);
    EXPECT_EQ(pools->Get<Bullet>(), two);
    EXPECT_EQ(pools->Get<Bullet>(), one);
    EXPECT_EQ(calls, (std::vector<std::string>{"release 1", "release 2", "release 2", "get 2",
                                               "get 2", "get 1"}));

    // Null callbacks are accepted, and the release below goes through without one.
    auto fresh = pools->CreatePool<Bullet>(nullptr, nullptr);
    EXPECT_EQ(pools->GetPool<Bullet>(), fresh) << "a second pool of a type replaces the first";
    pools->Release<Bullet>(one);
    EXPECT_EQ(fresh->countInactive(), 1);
    // The old pool was emptied by the three Get calls above, so 0 here shows that the release went
    // to the new pool.
    EXPECT_EQ(pool->countInactive(), 0);
}

TEST_F(PoolGameMgrTest, WithoutAPoolOfItsTypeGetGivesNoneAndReleaseDoesNothing) {
    pools->CreatePool<Bullet>(nullptr, nullptr);
    EXPECT_EQ(pools->GetPool<std::string>(), nullptr);
    EXPECT_EQ(pools->Get<std::string>(), nullptr);
    // Releasing to a type without a pool must not create one, nor may the element land in the
    // Bullet pool.
    pools->Release<std::string>(std::make_shared<std::string>("x"));
    EXPECT_EQ(pools->GetPool<std::string>(), nullptr);
    EXPECT_EQ(pools->GetPool<Bullet>()->countInactive(), 0);
}

// Declares itself to the type registry under a name that is not its C++ name.
class Marker : public engine::Behaviour {
    GH_TYPE_BODY(Marker)
};
GH_TYPE(Marker, "PoolTestMarker") {
    t.Base<engine::Behaviour>().Component();
}
// Inherits Marker's declaration without one of its own.
class UndeclaredMarker : public Marker {};

TEST(PoolKey, RegisteredNameWhenTheTypeDeclaresOneElseTheUnqualifiedCppName) {
    EXPECT_EQ(PoolGameMgr::PoolKey<engine::Node>(), "Node");
    EXPECT_EQ(PoolGameMgr::PoolKey<Marker>(), "PoolTestMarker");
    // A derived class must not answer with its parent's registered name, or the two types would
    // share one key.
    EXPECT_EQ(PoolGameMgr::PoolKey<UndeclaredMarker>(), "UndeclaredMarker");
    EXPECT_EQ(PoolGameMgr::PoolKey<Bullet>(), "Bullet");
    // rfind with position 0 is a prefix test. Only the start is compared, because the rest of a
    // template's spelled name may differ between compilers and standard libraries.
    EXPECT_EQ(PoolGameMgr::PoolKey<std::vector<int>>().rfind("vector<int", 0), 0u);
    EXPECT_NE(PoolGameMgr::PoolKey<std::vector<int>>(), PoolGameMgr::PoolKey<std::vector<float>>());
}

}  // namespace
