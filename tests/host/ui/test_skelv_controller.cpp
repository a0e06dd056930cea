#include <gtest/gtest.h>

#include <sstream>

#include "UiTestSupport.h"
#include "engine/core/TypeRegistry.h"
#include "engine/lua/LuaFunction.h"
#include "engine/lua/LuaState.h"
#include "engine/lua/LuaTestSupport.h"
#include "engine/skeletal/SkeletonAsset.h"
#include "host/ui/SkelvController.h"

namespace {

using engine::skeletal::SkeletonGraphic;
using engine::skeletal::TrackEntry;
using host::SkelvController;

constexpr float kDt = 1.0f / 32;

std::shared_ptr<engine::skeletal::SkeletonData> TwoBone() {
    static auto data = engine::skeletal::SkeletonAsset::LoadFiles(std::string(GH_FIXTURES) +
                                                                  "/skeletal/twobone.skel.json");
    return data;
}

// A node with the two-bone skeleton's graphic and a controller, under a canvas.
class SkelvTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.Build(R"({"name": "Root", "rect": {}, "components": [{"type": "Canvas"}],
          "children": [{"name": "Hero", "rect": {},
            "components": [{"type": "SkeletonGraphic"}, {"type": "SkelvController"}]}]})");
        node = world.engine.Find("Root/Hero");
        graphic = node->GetComponent<SkeletonGraphic>();
        graphic->SetSkeletonData(TwoBone());
        ctl = node->GetComponent<SkelvController>();
    }
    void Frames(int n) { world.Frames(n, kDt); }
    float Arm() { return graphic->GetSkeleton()->FindBone("arm")->rotation; }

    uitest::UiWorld world;
    engine::Node* node = nullptr;
    SkeletonGraphic* graphic = nullptr;
    SkelvController* ctl = nullptr;
};

TEST_F(SkelvTest, CallbacksGetTheEntryAndTheEventInOrder) {
    std::vector<std::string> order;
    auto record = [&](const char* what) {
        auto r = uitest::MakeRecorder();
        r->onCall = [&order, what](const std::vector<engine::Value>& args) {
            auto* entry = dynamic_cast<TrackEntry*>(args.at(0).AsObject());
            std::string line = std::string(what) + " " + (entry ? entry->animation->GetName() : "?");
            if (args.size() > 1) line += " " + args[1].AsObject()->GetName();
            order.push_back(line);
        };
        return r;
    };
    ctl->onStart = record("start");
    ctl->onEvent = record("event");
    ctl->onComplete = record("complete");
    ctl->onInterrupt = record("interrupt");
    ctl->onEnd = record("end");
    ctl->Play("swing", true);
    Frames(32);
    ctl->Play("raise", false);
    Frames(1);
    std::vector<std::string> expected = {"start swing", "event swing hit", "complete swing",
                                         "interrupt swing", "start raise", "end swing"};
    EXPECT_EQ(order, expected);
}

TEST_F(SkelvTest, TracksQueuesAndClear) {
    ctl->Play("swing", true);
    ctl->AddAnim("raise", true, 0.25f);
    TrackEntry* tint = ctl->Play_Track("tint", true, 1);
    ASSERT_NE(tint, nullptr);
    EXPECT_EQ(ctl->Current(1), tint);
    Frames(8);
    EXPECT_EQ(ctl->Current(0)->animation->GetName(), "raise");
    EXPECT_NEAR(Arm(), 60, 1e-3);
    TrackEntry* lower = ctl->AddAnim_Track("lower", true, 0.5f, 0);
    ASSERT_NE(lower, nullptr);
    Frames(16);
    EXPECT_EQ(ctl->Current(0), lower);
    ctl->Clear(1);
    EXPECT_EQ(ctl->Current(1), nullptr);
    EXPECT_EQ(ctl->Play_Track("missing", true, 0), nullptr);
}

TEST_F(SkelvTest, FlipsOnlyOnChangeThroughOperationAndProperty) {
    auto* skeleton = graphic->GetSkeleton();
    const engine::TypeInfo& type = SkelvController::StaticType();
    ctl->SetFlipX(true);
    ctl->SetFlipX(true);
    EXPECT_EQ(skeleton->scaleX, -1) << "twice the same flag flips once";
    type.SetProperty(ctl, "FlipX", engine::Value(true));
    EXPECT_EQ(skeleton->scaleX, -1) << "the stored value changes nothing";
    type.SetProperty(ctl, "FlipY", engine::Value(true));
    EXPECT_EQ(skeleton->scaleY, -1);
    EXPECT_TRUE(type.GetProperty(ctl, "FlipY").AsBool());
    type.SetProperty(ctl, "FlipX", engine::Value(false));
    EXPECT_EQ(skeleton->scaleX, 1);
    Frames(1);
    EXPECT_NEAR(skeleton->FindBone("arm")->TipPosition().y, -0, 1e-3);
    EXPECT_NEAR(skeleton->FindBone("arm")->TipPosition().x, 100, 1e-3);
}

TEST_F(SkelvTest, TimeScalePauseUnscaledTimeAndRay) {
    auto onEvent = uitest::MakeRecorder();
    ctl->onEvent = onEvent;
    ctl->SetTimescale(2);
    EXPECT_EQ(ctl->GetTimescale(), 2);
    ctl->Play("swing", true);
    Frames(7);
    EXPECT_EQ(onEvent->Count(), 0u);
    Frames(1);
    EXPECT_EQ(onEvent->Count(), 1u) << "at 0.25 s at twice the speed";

    ctl->SetTimescale(1);
    ctl->Pause();
    float held = Arm();
    Frames(10);
    EXPECT_EQ(Arm(), held) << "paused";
    ctl->Reboot();
    Frames(1);
    EXPECT_NE(Arm(), held);

    world.engine.timeScale = 0;
    held = Arm();
    Frames(4);
    EXPECT_EQ(Arm(), held) << "game time stopped";
    ctl->SetTimeUnscale(true);
    Frames(4);
    EXPECT_NE(Arm(), held) << "real time runs on";

    ctl->SetRay(false);
    EXPECT_FALSE(graphic->raycastTarget);
}

TEST_F(SkelvTest, FadeReachesItsColourOnTime) {
    engine::Color red{1, 0, 0, 1};
    ctl->SkelvDoFade(red, 0.5f);
    Frames(8);
    EXPECT_NE(graphic->color, red);
    EXPECT_LT(graphic->color.g, 1) << "on its way";
    EXPECT_GT(graphic->color.g, 0);
    Frames(8);
    EXPECT_EQ(graphic->color, red) << "at 0.5 s";
}

TEST_F(SkelvTest, SetupPoseResetsTheSlots) {
    ctl->Play("wiggle", false);
    Frames(24);
    ctl->Pause();
    auto* skeleton = graphic->GetSkeleton();
    ASSERT_EQ(skeleton->FindSlot("body")->attachment, nullptr);
    ctl->SetupPose();
    EXPECT_NE(skeleton->FindSlot("body")->attachment, nullptr);
    EXPECT_EQ(skeleton->drawOrder[0]->data->GetName(), "body");
}

TEST_F(SkelvTest, ScriptsPlayAndHearEventsThroughTheBinding) {
    luatest::MemorySource source;
    engine::lua::LuaState state(&source);
    state.Bind();
    state.DoString(R"(
        heard = ""
        function setup(ctl)
            ctl.onEvent = function(entry, ev) heard = heard .. entry.animation.name .. ":" .. ev.name .. ";" end
            ctl.onComplete = function(entry) heard = heard .. "done;" end
            ctl.timescale = 2
            ctl:Play("swing", false)
            assert(ctl.Skelv.skeleton.data:FindAnimation("swing").duration == 1)
            return ctl:Current(0).animation.name
        end
        function result() return heard end)",
                   "skelv.lua");
    EXPECT_EQ(state.GetFunction("setup")->Invoke<std::string>(engine::Value(static_cast<engine::Object*>(ctl))),
              "swing");
    Frames(16);
    EXPECT_EQ(state.GetFunction("result")->Invoke<std::string>(), "swing:hit;done;");
}

// What scripts see: "name" an operation, "name=" a writable property, "name:" a read-only one.
TEST(SkelvBindings, ScriptsSeeEveryListedMember) {
    const std::pair<const char*, const char*> surface[] = {
        {"SkelvController",
         "Current Play AddAnim Play_Track AddAnim_Track SetFlipX SetFlipY Pause Reboot SetRay Clear "
         "SetupPose SetTimeUnscale SkelvDoFade onComplete= onStart= onInterrupt= onEnd= onEvent= "
         "Skelv: FlipX= FlipY= timescale="},
        {"ParticleAnimation", "SetScale Play duration= isLoop= forceLoop= onComplete="},
    };
    for (const auto& [typeName, members] : surface) {
        SCOPED_TRACE(typeName);
        const engine::TypeInfo* type = engine::TypeRegistry::Instance().Find(typeName);
        ASSERT_NE(type, nullptr);
        EXPECT_TRUE(type->nameSpace.empty());
        std::istringstream in(members);
        std::string m;
        while (in >> m) {
            char last = m.back();
            if (last == '=' || last == ':') {
                const engine::PropertyInfo* p = type->FindProperty(m.substr(0, m.size() - 1));
                ASSERT_NE(p, nullptr) << m;
                EXPECT_EQ(p->writable, last == '=') << m;
            } else {
                EXPECT_NE(type->FindMethod(m), nullptr) << m;
            }
        }
    }
    for (const char* engineType : {"Skeleton", "SkeletonData", "SkeletonAnimation", "SkeletonAnimationState",
                                   "TrackEntry", "Bone", "BoneData", "Skin", "SlotData", "SkeletonEvent",
                                   "EventData", "SkeletonGraphic", "ParticleSystem"}) {
        const engine::TypeInfo* type = engine::TypeRegistry::Instance().Find(engineType);
        ASSERT_NE(type, nullptr) << engineType;
        EXPECT_EQ(type->nameSpace, "engine") << engineType;
    }
}

}  // namespace
