/*
 * Checks the order of component hooks and the moments at which nodes, scenes and templates are
 * built, woken and removed. Probes append the hooks they receive to one shared journal; tests act
 * through node calls and Step, then compare the journal with the exact sequence expected. The
 * journal outlives each test, so the fixture empties it first, and tests empty it again where
 * earlier entries would blur a result. Nodes made with Node::Create land in the fixture's engine
 * without being passed it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneLoader.h"

namespace engine {
namespace {

std::vector<std::string> journal;

// Records every hook it receives, tagged with its name.
class Probe : public Behaviour {
    GH_TYPE_BODY(Probe)

public:
    // Read at each hook, so a tag assigned after AddComponent returns comes too late for the awake
    // and enable entries, which stay under "p".
    std::string tag = "p";
    void Note(const std::string& what) { journal.push_back(tag + ":" + what); }

protected:
    void Awake() override { Note("awake"); }
    void OnEnable() override { Note("enable"); }
    void Start() override { Note("start"); }
    void Update() override { Note("update"); }
    void LateUpdate() override { Note("late"); }
    void OnDisable() override { Note("disable"); }
    void OnDestroy() override { Note("destroy"); }
    void OnApplicationPause(bool paused) override { Note(paused ? "pause" : "resume"); }
};

// Scene texts below name the probe "TestProbe" and set "tag" by its registered name, so changing
// either string breaks them.
GH_TYPE(Probe, "TestProbe") {
    t.Base<Behaviour>().Component();
    t.Field("tag", &Probe::tag);
}

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { journal.clear(); }
    Engine engine;
};

TEST_F(LifecycleTest, CreationHookRunsInsideAddComponentAndStartBeforeFirstUpdate) {
    Node* node = Node::Create("n");
    auto* probe = node->AddComponent<Probe>();
    EXPECT_EQ(journal, (std::vector<std::string>{"p:awake", "p:enable"}));
    engine.Step(0.1f);
    engine.Step(0.1f);
    EXPECT_EQ(journal, (std::vector<std::string>{"p:awake", "p:enable", "p:start", "p:update",
                                                 "p:late", "p:update", "p:late"}));
    EXPECT_TRUE(probe->IsActiveAndEnabled());
}

TEST_F(LifecycleTest, InactiveNodeWakesAtFirstActivationAndDisableFollowsHierarchy) {
    Node* parent = Node::Create("parent");
    Node* child = Node::Create("child", parent);
    // Must come before the probe is added. The child's own flag stays on, so it is the inactive
    // parent alone that holds the hooks back.
    parent->SetActive(false);
    child->AddComponent<Probe>();
    EXPECT_TRUE(journal.empty());
    engine.Step(0.1f);
    EXPECT_TRUE(journal.empty()) << "no start or update while inactive";
    parent->SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"p:awake", "p:enable"}));
    journal.clear();
    parent->SetActive(false);
    EXPECT_EQ(journal, (std::vector<std::string>{"p:disable"}));
}

TEST_F(LifecycleTest, DisabledBehaviourStartsOnlyOnceEnabled) {
    auto* probe = Node::Create("n")->AddComponent<Probe>();
    probe->SetEnabled(false);
    engine.Step(0.1f);
    EXPECT_EQ(journal, (std::vector<std::string>{"p:awake", "p:enable", "p:disable"}));
    journal.clear();
    probe->SetEnabled(true);
    engine.Step(0.1f);
    // Awake is not repeated, while OnEnable comes with each enabling. Start, held back during the
    // disabled frame, now runs just before the first update.
    EXPECT_EQ(journal, (std::vector<std::string>{"p:enable", "p:start", "p:update", "p:late"}));
}

TEST_F(LifecycleTest, DestructionIsMarkedAtOnceAndRemovedAtEndOfFrame) {
    Node* node = Node::Create("n");
    auto* probe = node->AddComponent<Probe>();
    Ref<Probe> handle(probe);
    Ref<Node> nodeHandle(node);
    engine.Step(0.1f);
    journal.clear();
    Object::Destroy(node);
    EXPECT_FALSE(handle) << "a destroyed object reads as absent at once";
    EXPECT_FALSE(nodeHandle);
    EXPECT_EQ(engine.Roots().size(), 1u) << "still in the tree until the frame ends";
    EXPECT_TRUE(journal.empty());
    engine.Step(0.1f);
    // There is no update or late entry: the frame that removes a marked node skips it and gives it
    // just the closing hooks, disable before destroy.
    EXPECT_EQ(journal, (std::vector<std::string>{"p:disable", "p:destroy"}));
    EXPECT_TRUE(engine.Roots().empty());
}

TEST_F(LifecycleTest, PauseReachesEveryComponent) {
    Node* a = Node::Create("a");
    a->AddComponent<Probe>()->tag = "a";
    Node::Create("b", a)->AddComponent<Probe>()->tag = "b";
    journal.clear();
    engine.SetApplicationPaused(true);
    engine.SetApplicationPaused(false);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:pause", "b:pause", "a:resume", "b:resume"}));
}

TEST_F(LifecycleTest, SceneLoadKeepsSurvivingRootsAndBuildsTheSceneAtEndOfFrame) {
    const std::string scene = R"({"roots": [
        {"name": "Root", "components": [{"type": "TestProbe", "fields": {"tag": "scene"}}],
         "children": [{"name": "Child", "tag": "Marked", "active": false}]}]})";
    engine.SetSceneSource([&](int index) {
        if (index != 0) throw std::runtime_error("no scene " + std::to_string(index));
        return scene;
    });
    Node* keeper = Node::Create("Keeper");
    Engine::DontDestroyOnLoad(keeper);
    Node::Create("Temporary");
    int loaded = -1;
    engine.AddSceneLoadedHandler([&](int index) { loaded = index; });

    // Between frames the load finishes before LoadScene returns, so the handler's result can be
    // checked at once. Temporary goes and Keeper stays, which with the new Root makes 2 roots.
    engine.LoadScene(0);
    EXPECT_EQ(loaded, 0);
    ASSERT_EQ(engine.Roots().size(), 2u);
    EXPECT_EQ(engine.Roots()[0].get(), keeper);
    Node* root = engine.Find("Root");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetComponent<Probe>()->tag, "scene") << "fields are set by name";
    // Lookup by tag reaches inactive nodes too: Child is built with active set to false and is
    // still found.
    EXPECT_EQ(engine.FindWithTag("Marked"), root->Find("Child"));
    EXPECT_FALSE(root->Find("Child")->GetActiveSelf());
    // Loaded from inside a frame, the load waits for the frame's end.
    loaded = -1;
    // The order check below takes the first match, so the "scene:awake" of the first load has to
    // go or it would come ahead of the destroy entry.
    journal.clear();
    root->GetComponent<Probe>()->tag = "scene";
    struct Loader : Component {
        // Requests a load on every update. Keeper survives the load and this component with it, so
        // a second Step would load the scene again.
        void Update() override { GetEngine().LoadScene(0); }
    };
    keeper->AddComponent<Loader>();
    engine.Step(0.1f);
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(engine.Roots().size(), 2u) << "the old scene root went, a new one came";
    auto at = [&](const std::string& entry) {
        // Gives the journal's size when the entry is absent, so a missing destroy entry can never
        // pass the less-than check.
        return std::find(journal.begin(), journal.end(), entry) - journal.begin();
    };
    EXPECT_LT(at("scene:destroy"), at("scene:awake"))
        << "the old scene goes before the new one wakes";
}

TEST_F(LifecycleTest, BadSceneDescriptionsNameTheFileAndThePlace) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"{", "scenes/3.json"},
        {R"({"roots": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         "unknown component type 'Nope'"},
        {R"({"roots": [{"name": "A", "components": [{"type": "TestProbe", "fields": {"bogus": 1}}]}]})",
         "no field or property 'bogus'"},
        {R"({"roots": [{"name": "A", "components": [{"type": "TestProbe", "fields": {"tag": 5}}]}]})",
         "A/TestProbe"},
        {R"({"nodes": []})", "needs a \"roots\" list"},
    };
    for (const auto& c : cases) {
        engine.SetSceneSource([&](int) { return std::string(c.text); });
        try {
            // The index ends up in the error as scenes/3.json even though the text comes from the
            // function set above, so each case can expect that name.
            engine.LoadScene(3);
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("scenes/3.json"), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(engine.Find("A"), nullptr) << "a half-built node does not stay behind";
}

TEST_F(LifecycleTest, TemplateComponentsWakeAfterTheWholeTreeExists) {
    struct Finder : Component {
        // Stays false if Awake never runs as well as if it runs before Leaf is attached, so either
        // failure shows.
        bool sawChild = false;
        void Awake() override { sawChild = GetNode()->Find("Deep/Leaf") != nullptr; }
    };
    static bool declared = false;
    // The registry is a single instance for the whole process; the flag keeps a repeated run of
    // this test from declaring the name twice.
    if (!declared) {
        auto& info = TypeRegistry::Instance().Declare("TestFinder");
        info.addTo = [](Node& n) -> Component* { return n.AddComponent<Finder>(); };
        declared = true;
    }
    auto tmpl = Template::Parse(R"({"name": "View", "components": [{"type": "TestFinder"}],
        "children": [{"name": "Deep", "children": [{"name": "Leaf"}]}]})",
                                "resources/View.json");
    Node* instance = tmpl->Instantiate(nullptr, &engine);
    EXPECT_EQ(instance->GetName(), "View(Clone)");
    EXPECT_TRUE(instance->GetComponent<Finder>()->sawChild);
}

}  // namespace
}  // namespace engine
