/*
 * Plays the two-bone fixture's animations in fixed frames and checks the pose, the order of
 * notifications, queueing, mixing and curves. Most tests build a Rig, choose animations on its
 * state, run a number of frames and then read the skeleton or the journal. Time is counted in
 * frames of 1/32 s, so 8 frames are 0.25 s and 32 are one second. Many tests stop one frame short
 * of a change and then step onto it, which pins the change to its exact frame.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "SkeletalFixture.h"

namespace {

using namespace engine::skeletal;
using skeltest::Journal;
using skeltest::TwoBone;

// Frames of 1/32 s add up exactly, so a key at 0.5 s falls on frame 16 and not beside it.
constexpr float kDt = 1.0f / 32;

// A skeleton, the state that animates it and a journal of what the state reports. The journal is
// attached in the constructor body, before a test can play anything, so it also catches the first
// "start". Its listener keeps the journal's address, so a Rig must stay where it was built.
struct Rig {
    Rig() : skeleton(TwoBone()), state(TwoBone()) { journal.Attach(state); }
    // The order matters: Update moves the tracks' time on, Apply writes the bones' and slots'
    // local values, and UpdateWorldTransform turns those into the world positions that tip and
    // mesh checks read.
    void Frames(int n, float dt = kDt) {
        for (int i = 0; i < n; ++i) {
            state.Update(dt);
            state.Apply(skeleton);
            skeleton.UpdateWorldTransform();
        }
    }
    float ArmRotation() { return skeleton.FindBone("arm")->rotation; }
    Skeleton skeleton;
    AnimationState state;
    Journal journal;
};

// Eight frames reach 0.25 s, half way to the key at 0.5 s, and eight more reach the key itself.
// There the 100-unit arm points straight up, so its tip is at (0, 100).
TEST(SkeletonPose, SwingFollowsItsKeysAndSkinsTheMesh) {
    Rig rig;
    rig.state.SetAnimation(0, "swing", true);
    rig.Frames(8);
    EXPECT_NEAR(rig.ArmRotation(), 45, 0.5) << "a symmetric ease passes the middle at half time";
    rig.Frames(8);
    EXPECT_NEAR(rig.ArmRotation(), 90, 0.5);
    Bone* arm = rig.skeleton.FindBone("arm");
    EXPECT_NEAR(arm->TipPosition().x, 0, 1e-3);
    EXPECT_NEAR(arm->TipPosition().y, 100, 1e-3);

    // The mesh's far vertices follow the arm, its middle ones sit halfway between the bones.
    const Slot& slot = *rig.skeleton.FindSlot("arm");
    // The cast itself checks nothing, so the attachment's kind is asserted before any mesh data is
    // used.
    auto* mesh = static_cast<const MeshAttachment*>(slot.attachment);
    ASSERT_EQ(mesh->kind, Attachment::Kind::Mesh);
    // World vertices are x, y pairs laid out like the uvs, so the buffer needs as many floats.
    // Vertex 5 is at indices 10 and 11, vertex 3 at 6 and 7.
    std::vector<float> world(mesh->uvs.size());
    mesh->ComputeWorldVertices(slot, slot.deform, world.data());
    EXPECT_NEAR(world[10], -10, 1e-3);  // (100, 10) turned by 90°
    EXPECT_NEAR(world[11], 100, 1e-3);
    EXPECT_NEAR(world[6], (50 - 10) / 2.0f, 1e-3);  // (50, 10): mean of (50, 10) and (-10, 50)
    EXPECT_NEAR(world[7], (10 + 50) / 2.0f, 1e-3);
}

TEST(SkeletonPose, SetupPoseAndFlipsMirrorTheWorld) {
    Rig rig;
    rig.state.SetAnimation(0, "raise", true);
    rig.Frames(1);
    Bone* arm = rig.skeleton.FindBone("arm");
    // The tip is copied before any flip as the value to mirror. World transforms are computed
    // again after each flip, because the tip is a world position.
    engine::Vector2 tip = arm->TipPosition();
    rig.skeleton.SetFlipX(true);
    rig.skeleton.UpdateWorldTransform();
    EXPECT_NEAR(arm->TipPosition().x, -tip.x, 1e-3);
    EXPECT_NEAR(arm->TipPosition().y, tip.y, 1e-3);
    rig.skeleton.SetFlipY(true);
    rig.skeleton.UpdateWorldTransform();
    EXPECT_NEAR(arm->TipPosition().y, -tip.y, 1e-3);
    EXPECT_TRUE(rig.skeleton.GetFlipX() && rig.skeleton.GetFlipY());

    rig.skeleton.SetFlipX(false);
    rig.skeleton.SetFlipY(false);
    rig.skeleton.SetToSetupPose();
    rig.skeleton.UpdateWorldTransform();
    EXPECT_EQ(arm->rotation, 0);
    EXPECT_NEAR(arm->TipPosition().x, 100, 1e-3);
}

// At frame 24, 0.75 s, the body is already hidden and reordered while the root's stepped x is
// still 0. At frame 32, one second, x jumps to 10 with no value in between having been shown.
TEST(SkeletonPose, DiscreteTimelinesAndDeformsTakeEffect) {
    Rig rig;
    rig.state.SetAnimation(0, "wiggle", false);
    rig.Frames(24);  // 0.75 s
    EXPECT_EQ(rig.skeleton.FindSlot("body")->attachment, nullptr) << "hidden at 0.5 s";
    ASSERT_EQ(rig.skeleton.drawOrder.size(), 2u);
    EXPECT_EQ(rig.skeleton.drawOrder[0]->data->GetName(), "arm") << "the body moved up one place";
    EXPECT_EQ(rig.skeleton.FindBone("root")->x, 0) << "a stepped key holds until the next";
    rig.Frames(8);
    EXPECT_EQ(rig.skeleton.FindBone("root")->x, 10);
    const Slot& arm = *rig.skeleton.FindSlot("arm");
    ASSERT_EQ(arm.deform.size(), 16u);
    EXPECT_FLOAT_EQ(arm.deform[11], 5);

    // Played again from the start, the setup pose is back.
    rig.state.SetAnimation(0, "raise", false);
    rig.Frames(1);
    EXPECT_NE(rig.skeleton.FindSlot("body")->attachment, nullptr);
    EXPECT_EQ(rig.skeleton.drawOrder[0]->data->GetName(), "body");
    EXPECT_TRUE(rig.skeleton.FindSlot("arm")->deform.empty());
}

TEST(AnimationStateEvents, EventOnceAtItsFrameAndCompleteEveryLoop) {
    Rig rig;
    rig.state.SetAnimation(0, "swing", true);
    for (int frame = 1; frame <= 16; ++frame) {
        rig.Frames(1);
        EXPECT_EQ(rig.journal.Count("event swing hit"), frame < 16 ? 0u : 1u) << frame;
    }
    // With the 16 frames above this makes 96, or 3 s. The event falls at 0.5, 1.5 and 2.5 s and
    // the loop ends at 1, 2 and 3 s, so a loop that ends exactly on the last frame is counted too.
    rig.Frames(80);  // to 3 s
    EXPECT_EQ(rig.journal.Count("event swing hit"), 3u);
    EXPECT_EQ(rig.journal.Count("complete swing"), 3u);
    EXPECT_EQ(rig.journal.lines[0], "start swing");
    EXPECT_EQ(rig.journal.lines[1], "event swing hit");
    EXPECT_EQ(rig.journal.lines[2], "complete swing");
}

TEST(AnimationStateEvents, EventCarriesItsKeyAndDataValues) {
    Rig rig;
    std::vector<Event*> fired;
    rig.state.AddListener([&](AnimationState::EventType type, TrackEntry*, Event* e) {
        if (type == AnimationState::EventType::Event) fired.push_back(e);
    });
    rig.state.SetAnimation(0, "swing", false);
    // 40 frames are 1.25 s, past the end of the one-second animation, so a one-shot that fired its
    // event or completed again would show up here.
    rig.Frames(40);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0]->intValue, 7) << "the key's own value";
    EXPECT_EQ(fired[0]->stringValue, "swing") << "the event's default";
    EXPECT_EQ(rig.journal.Count("complete swing"), 1u) << "a one-shot completes once";
}

TEST(AnimationStateEvents, TimeScaleTwoFiresTheEventInHalfTheTime) {
    Rig rig;
    rig.state.timeScale = 2;
    rig.state.SetAnimation(0, "swing", true);
    // Seven frames at double speed reach 7/32 × 2 = 0.4375 s of the animation, just short of the
    // event. The eighth reaches 0.5 s.
    rig.Frames(7);
    EXPECT_EQ(rig.journal.Count("event swing hit"), 0u);
    rig.Frames(1);
    EXPECT_EQ(rig.journal.Count("event swing hit"), 1u) << "at 0.25 s";
}

// A delay of 0.25 s is due at frame 8. No mix time is set for this pair, so on that same frame
// "raise" poses the arm fully at 60° and "swing" ends. The expected list also fixes the order: the
// old entry is interrupted before the new one starts, and ends after it.
TEST(AnimationStateQueue, DelayedAddTakesOverAtItsDelay) {
    Rig rig;
    rig.state.SetAnimation(0, "swing", true);
    TrackEntry* raise = rig.state.AddAnimation(0, "raise", true, 0.25f);
    ASSERT_NE(raise, nullptr);
    rig.Frames(7);
    EXPECT_EQ(rig.state.GetCurrent(0)->animation->GetName(), "swing");
    rig.Frames(1);
    EXPECT_EQ(rig.state.GetCurrent(0), raise);
    EXPECT_NEAR(rig.ArmRotation(), 60, 1e-3);
    std::vector<std::string> expected = {"start swing", "interrupt swing", "start raise", "end swing"};
    EXPECT_EQ(rig.journal.lines, expected);
}

// Here a delay of 0 does not mean at once: the queued entry waits until the one-shot's full second
// is over. Frame 31 is 0.96875 s, frame 32 is the end.
TEST(AnimationStateQueue, AddAfterAOneShotWaitsForItsEnd) {
    Rig rig;
    rig.state.SetAnimation(0, "swing", false);
    rig.state.AddAnimation(0, "raise", true, 0);
    rig.Frames(31);
    EXPECT_EQ(rig.state.GetCurrent(0)->animation->GetName(), "swing");
    rig.Frames(1);
    EXPECT_EQ(rig.state.GetCurrent(0)->animation->GetName(), "raise");
    EXPECT_EQ(rig.journal.Count("complete swing"), 1u) << "the one-shot completes before it gives way";
}

// The 0.25 s mix lasts eight frames. After four, the arm is half way between 60° and 20°, at 40°,
// and "raise" has not ended, because it still contributes to the pose. After eight only "lower" is
// left.
TEST(AnimationStateMix, CrossfadeIsAtTheMeanHalfway) {
    Rig rig;
    rig.state.SetMix("raise", "lower", 0.25f);
    rig.state.SetAnimation(0, "raise", true);
    rig.Frames(2);
    TrackEntry* lower = rig.state.SetAnimation(0, "lower", true);
    EXPECT_FLOAT_EQ(lower->mixDuration, 0.25f);
    rig.Frames(4);
    EXPECT_NEAR(rig.ArmRotation(), (60 + 20) / 2.0f, 0.01);
    EXPECT_EQ(rig.journal.Count("end raise"), 0u);
    rig.Frames(4);
    EXPECT_NEAR(rig.ArmRotation(), 20, 0.01);
    EXPECT_EQ(rig.journal.Count("end raise"), 1u) << "mixed out, it ends";
}

TEST(AnimationStateMix, SecondTrackOverlaysTheFirst) {
    Rig rig;
    rig.state.SetAnimation(0, "swing", true);
    rig.state.SetAnimation(1, "tint", true);
    rig.Frames(16);
    EXPECT_NEAR(rig.ArmRotation(), 90, 0.5) << "the first track still poses the arm";
    engine::Color c = rig.skeleton.FindSlot("arm")->color;
    EXPECT_NEAR(c.g, 0.5, 0.01) << "the second track tints halfway to red";
    EXPECT_NEAR(c.r, 1, 0.01);

    // Emptied with a mix, the overlay fades back to the setup colour and leaves its track.
    rig.state.SetEmptyAnimation(1, 0.25f);
    // Four frames are half of the 0.25 s fade, during which the tint itself runs on from 0.5 to
    // 0.625 s. Its green is then 0.375, and half of that change from 1 gives 0.6875.
    rig.Frames(4);
    float tintG = 1 - 0.625f;  // where the still-running tint is at 0.625 s
    EXPECT_NEAR(rig.skeleton.FindSlot("arm")->color.g, 1 + (tintG - 1) * 0.5f, 1e-3) << "halfway out";
    rig.Frames(8);
    EXPECT_EQ(rig.state.GetCurrent(1), nullptr);
    EXPECT_NEAR(rig.skeleton.FindSlot("arm")->color.g, 1, 1e-3);
}

// The track is cleared in mid-swing with another entry still queued. The playing entry gets its
// "end", the queued one leaves no trace, and the handle turns false instead of pointing at an
// entry that is gone.
TEST(AnimationStateQueue, ClearEndsTheEntryAndDisposedEntriesReadAsAbsent) {
    Rig rig;
    TrackEntry* swing = rig.state.SetAnimation(0, "swing", true);
    engine::Ref<TrackEntry> handle(swing);
    rig.state.AddAnimation(0, "raise", true, 5);
    rig.Frames(2);
    rig.state.ClearTrack(0);
    EXPECT_EQ(rig.state.GetCurrent(0), nullptr);
    EXPECT_EQ(rig.journal.Count("end swing"), 1u);
    EXPECT_EQ(rig.journal.Count("start raise"), 0u) << "what was queued never starts";
    EXPECT_FALSE(handle) << "scripts holding the entry see it gone";
    rig.Frames(1);
    EXPECT_EQ(rig.ArmRotation(), 0) << "an empty state leaves the setup pose";
}

// A refusal is a null return and nothing more: the journal stays empty, so no listener hears of an
// entry that was never made. Both a negative track and one as high as 1048576 are refused.
TEST(AnimationStateQueue, UnknownAnimationsAndTracksAreRefused) {
    Rig rig;
    EXPECT_EQ(rig.state.SetAnimation(0, "nope", true), nullptr);
    EXPECT_EQ(rig.state.AddAnimation(0, "nope", true, 0), nullptr);
    EXPECT_EQ(rig.state.SetAnimation(-1, "swing", true), nullptr);
    EXPECT_EQ(rig.state.SetAnimation(1 << 20, "swing", true), nullptr);
    EXPECT_TRUE(rig.journal.lines.empty());
}

// The listener changes the track while the state is still reporting "complete", so a new entry
// must be able to start from inside a notification. The one-shot completes at frame 32, and the
// two frames after it let "raise" pose the arm.
TEST(AnimationStateQueue, ListenersMayPlayFromACallback) {
    Rig rig;
    rig.state.AddListener([&](AnimationState::EventType type, TrackEntry* e, Event*) {
        if (type == AnimationState::EventType::Complete && e->animation->GetName() == "swing")
            rig.state.SetAnimation(0, "raise", true);
    });
    rig.state.SetAnimation(0, "swing", false);
    rig.Frames(34);
    EXPECT_EQ(rig.state.GetCurrent(0)->animation->GetName(), "raise");
    EXPECT_NEAR(rig.ArmRotation(), 60, 1e-3);
}

// The numbers are the two control points, (0.42, 0) and (1, 1), of a curve from (0, 0) to (1, 1).
// A stepped curve stays at 0 even at 0.99, and a curve with no arguments is linear, giving back
// 0.3 exactly.
TEST(SkeletonCurve, BezierEasesAndSteppedHolds) {
    Curve ease{Curve::Type::Bezier, 0.42f, 0, 1, 1};
    EXPECT_NEAR(ease.Percent(0), 0, 1e-4);
    EXPECT_NEAR(ease.Percent(1), 1, 1e-4);
    EXPECT_LT(ease.Percent(0.5f), 0.5f) << "an ease-in lags behind";
    EXPECT_EQ(Curve{Curve::Type::Stepped}.Percent(0.99f), 0);
    EXPECT_EQ(Curve{}.Percent(0.3f), 0.3f);
}

}  // namespace
