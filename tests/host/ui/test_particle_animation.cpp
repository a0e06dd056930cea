#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/lua/LuaFunction.h"
#include "engine/lua/LuaState.h"
#include "engine/lua/LuaTestSupport.h"
#include "engine/ui/ParticleSystem.h"
#include "host/ui/ParticleAnimation.h"

namespace {

using engine::ParticleSystem;
using host::ParticleAnimation;

constexpr float kDt = 1.0f / 32;

// An effect node with the timing component and two particle systems, the second on an
// inactive child.
class ParticleAnimationTest : public ::testing::Test {
protected:
    void Build(const std::string& fields) {
        world.Build(R"({"name": "Root", "rect": {}, "components": [{"type": "Canvas"}],
          "children": [{"name": "Fx", "rect": {},
            "components": [{"type": "ParticleAnimation", "fields": {)" + fields + R"(}},
                           {"type": "ParticleSystem", "fields": {"rateOverTime": 32, "startLifetime": 10,
                                                                "useAutoRandomSeed": false, "randomSeed": 3}}],
            "children": [{"name": "Sparks", "active": false, "rect": {},
                          "components": [{"type": "ParticleSystem"}]}]}]})");
        node = world.engine.Find("Root/Fx");
        anim = node->GetComponent<ParticleAnimation>();
        complete = uitest::MakeRecorder();
        anim->onComplete = complete;
    }
    void Frames(int n) { world.Frames(n, kDt); }

    uitest::UiWorld world;
    engine::Node* node = nullptr;
    ParticleAnimation* anim = nullptr;
    std::shared_ptr<uitest::Recorder> complete;
};

TEST_F(ParticleAnimationTest, AOneShotDeactivatesItsNodeOnTimeAndCallsOnce) {
    Build(R"("duration": 1)");
    Frames(31);
    EXPECT_TRUE(node->GetActiveSelf());
    Frames(1);
    EXPECT_FALSE(node->GetActiveSelf()) << "at 1 s";
    ASSERT_EQ(complete->Count(), 1u);
    EXPECT_EQ(complete->calls[0][0].AsObject(), node) << "called with the node";
    Frames(40);
    EXPECT_EQ(complete->Count(), 1u);

    // Played again, the timing starts afresh.
    anim->Play();
    EXPECT_TRUE(node->GetActiveSelf());
    Frames(31);
    EXPECT_TRUE(node->GetActiveSelf());
    Frames(1);
    EXPECT_EQ(complete->Count(), 2u);
}

TEST_F(ParticleAnimationTest, ForceLoopRestartsTheFirstSystemAndIsLoopRunsUntimed) {
    Build(R"("duration": 0.5, "forceLoop": true)");
    auto* first = node->GetComponent<ParticleSystem>();
    Frames(15);
    EXPECT_EQ(first->GetParticleCount(), 15);
    Frames(1);
    EXPECT_EQ(first->GetParticleCount(), 1) << "restarted at 0.5 s: only this frame's particle";
    EXPECT_TRUE(node->GetActiveSelf());
    EXPECT_EQ(complete->Count(), 0u);
    Frames(16);
    EXPECT_EQ(first->GetParticleCount(), 1) << "and again at 1 s";

    uitest::UiWorld other;
    auto* looping = other.Build(R"({"name": "Fx", "components": [{"type": "ParticleAnimation",
                                   "fields": {"duration": 0.1, "isLoop": true}}]})");
    other.Frames(1);
    auto* loopAnim = looping->GetComponent<ParticleAnimation>();
    EXPECT_FALSE(loopAnim->GetEnabled()) << "its per-frame step is off after the first frame";
    other.Frames(10);
    EXPECT_TRUE(looping->GetActiveSelf());
}

TEST_F(ParticleAnimationTest, SetScaleMultipliesOnceTheSystemsAreKnown) {
    Build(R"("duration": 10)");
    anim->SetScale(2);
    EXPECT_EQ(node->localScale.x, 1) << "before its start nothing is known";
    Frames(1);
    ASSERT_EQ(anim->Systems().size(), 2u) << "the inactive child's system too";
    anim->SetScale(2);
    anim->SetScale(2);
    EXPECT_EQ(node->localScale.x, 2) << "the same scale twice multiplies once";
    EXPECT_EQ(world.engine.Find("Root/Fx/Sparks")->localScale.y, 2);
    anim->SetScale(3);
    EXPECT_EQ(node->localScale.x, 6) << "each new scale multiplies what is there";
}

TEST_F(ParticleAnimationTest, ScriptsDriveTheEffectAndItsSystems) {
    Build(R"("duration": 0.25)");
    luatest::MemorySource source;
    engine::lua::LuaState state(&source);
    state.Bind();
    state.DoString(R"(
        function setup(node)
            local anim = node:GetComponent("ParticleAnimation")
            anim.onComplete = function(n) finished = n.name end
            local ps = node:GetComponent("ParticleSystem")
            ps.startColor = Color.New(1, 0, 0, 1)
            ps:Stop(true)
            ps:Play()
            return ps.isPlaying and ps.startColor.r == 1 and ps.startColor.g == 0
        end
        function count(node) return node:GetComponent("ParticleSystem").particleCount end
        function result() return finished end)",
                   "fx.lua");
    engine::Value nodeValue(static_cast<engine::Object*>(node));
    EXPECT_TRUE(state.GetFunction("setup")->Invoke<bool>(nodeValue));
    Frames(4);
    EXPECT_EQ(state.GetFunction("count")->Invoke<int>(nodeValue), 4);
    Frames(4);
    EXPECT_EQ(state.GetFunction("result")->Invoke<std::string>(), "Fx");
}

}  // namespace
