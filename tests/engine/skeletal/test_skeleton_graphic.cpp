/*
 * Renders a SkeletonGraphic in a small scene without a visible window and checks pixels, reference
 * images, hit tests and the flow of time. The fixture builds the canvas, mask and graphic, and
 * tests then step the engine and read back what is drawn. World points have y upwards while pixel
 * rows count downwards, so the root's height of 40 is row 160.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "SkeletalFixture.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneLoader.h"
#include "engine/io/Device.h"
#include "engine/io/FileUtil.h"
#include "engine/render/ScreenRenderer.h"
#include "engine/skeletal/SkeletonGraphic.h"
#include "engine/ui/RectTransform.h"

namespace {

using namespace engine;
using engine::skeletal::SkeletonGraphic;

// The fixture on a 200 × 200 screen with its root 40 units above the bottom centre: the arm
// (100 long, white over its last eighth) reaches (194, 40) in the setup pose and (100, 140) at
// 0.5 s of "swing". Screen rows count from the top.
class SkeletonGraphicTest : public ::testing::Test {
protected:
    // The screen size is set before the scene is built, and TearDown resets it, because the device
    // settings are shared by the whole process and would carry over into other tests.
    void SetUp() override {
        Device::Overrides o;
        o.screenWidth = 200;
        o.screenHeight = 200;
        Device::Configure(o);
        SceneLoader::BuildNode(nlohmann::json::parse(R"({"name": "Root", "rect": {},
          "components": [{"type": "Canvas"}, {"type": "CanvasScaler", "fields": {"referenceResolution": [200, 200]}}],
          "children": [
            {"name": "Mask", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
             "components": [{"type": "RectMask2D"}],
             "children": [{"name": "Hero", "rect": {"anchoredPosition": [0, -60], "sizeDelta": [10, 10]},
                           "components": [{"type": "SkeletonGraphic", "fields": {"startingAnimation": "swing"}}]}]}]})"),
                               nullptr, engine, "test");
        graphic = engine.Find("Root/Mask/Hero")->GetComponent<SkeletonGraphic>();
        graphic->SetSkeletonData(skeltest::TwoBone());
    }
    void TearDown() override { Device::Configure({}); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(1.0f / 32);
    }
    // Renders again on each call, so it shows changes made since the last frame without a step.
    // Pixels are four bytes each in rows of 200: (194, 160) starts at byte (160 × 200 + 194) × 4 =
    // 128776. Alpha is left out.
    std::array<int, 3> At(int x, int row) {
        renderer->Render(engine);
        auto px = renderer->Pixels();
        size_t i = (static_cast<size_t>(row) * 200 + x) * 4;
        return {px[i], px[i + 1], px[i + 2]};
    }
    // Against a committed reference; GH_UPDATE_REFERENCES=1 rewrites them instead.
    void MatchesReference(const std::string& name) {
        renderer->Render(engine);
        std::filesystem::path file = skeltest::FixtureFile(name);
        // Only the presence of the variable counts, whatever its value. In that mode nothing is
        // compared, so a pass proves nothing about the picture.
        if (std::getenv("GH_UPDATE_REFERENCES")) {
            renderer->WritePng(file);
            return;
        }
        auto reference = Texture2D::Decode(file::ReadAll(file), file.string());
        auto pixels = renderer->Pixels();
        // A size mismatch has to stop here, because the loop reads both images with the same
        // index.
        ASSERT_EQ(reference->Pixels().size(), pixels.size());
        // A pixel differs when one of its colours is off by more than 16. Of the 40000 pixels
        // fewer than 200 may differ, and over 1000 must be lit, so that a blank picture cannot
        // pass against a blank reference.
        size_t differing = 0, lit = 0;
        for (size_t i = 0; i < pixels.size(); i += 4) {
            bool differs = false;
            for (size_t c = 0; c < 3; ++c)
                differs |= std::abs(int(pixels[i + c]) - int(reference->Pixels()[i + c])) > 16;
            differing += differs;
            lit += pixels[i] + pixels[i + 1] + pixels[i + 2] > 0;
        }
        // Renderers may rasterise edges a pixel apart; the shape itself must agree.
        EXPECT_LT(differing, pixels.size() / 4 / 200) << name;
        EXPECT_GT(lit, 1000u) << "not blank";
    }

    Engine engine;
    std::unique_ptr<ScreenRenderer> renderer = ScreenRenderer::CreateHeadless(200, 200);
    // Points into the scene held by engine, and is set once SetUp has built it.
    SkeletonGraphic* graphic = nullptr;
};

using Rgb = std::array<int, 3>;
const Rgb kWhite{255, 255, 255}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kBlack{0, 0, 0};

TEST_F(SkeletonGraphicTest, DrawsThePoseAndTheArmsTipMoves) {
    EXPECT_EQ(At(194, 160), kWhite) << "setup pose: the arm points right";
    EXPECT_EQ(At(150, 160), kGreen);
    EXPECT_EQ(At(85, 160), kBlue) << "the body region at the root, left of the arm";
    MatchesReference("twobone_0s.png");
    Frames(8);
    MatchesReference("twobone_025s.png");
    Frames(8);
    // Row 66 is a height of 134. The arm's white last eighth then covers heights 127.5 to 140.
    EXPECT_EQ(At(100, 66), kWhite) << "the arm's tip at 0.5 s, straight up";
    EXPECT_EQ(At(194, 160), kBlack);
}

TEST_F(SkeletonGraphicTest, TintedAndClippedByMasks) {
    graphic->color = {0.5f, 0.5f, 0.5f, 1};
    // Half of the full blue 255 is 127.5, which rounds to 128.
    EXPECT_EQ(At(85, 160), (Rgb{0, 0, 128}));
    graphic->color = {1, 1, 1, 1};
    // A mask over the left half hides the arm's tip.
    auto* rect = engine.Find("Root/Mask")->GetComponent<RectTransform>();
    // The mask now ends at x 100 and its centre moves from 100 to 50. The hero is placed from that
    // centre, so it is shifted by 50 to stay where it was.
    rect->anchorMax = {0.5f, 1};
    graphic->GetRectTransform()->anchoredPosition = {50, -60};  // where it was on screen
    EXPECT_EQ(At(194, 160), kBlack);
    EXPECT_EQ(At(85, 160), kBlue);
}

TEST_F(SkeletonGraphicTest, HitsTestThePoseNotTheRectangle) {
    // The point lies 90 units along the arm and 2 above its middle line.
    EXPECT_TRUE(graphic->ContainsWorldPoint({190, 42})) << "on the arm, far outside the 10 × 10 rectangle";
    EXPECT_FALSE(graphic->ContainsWorldPoint({100, 150}));
    Frames(16);
    EXPECT_TRUE(graphic->ContainsWorldPoint({100, 135}));
    EXPECT_FALSE(graphic->ContainsWorldPoint({190, 42}));
}

TEST_F(SkeletonGraphicTest, FreezeHoldsAndUnscaledTimeRunsWhenTimeStops) {
    graphic->freeze = true;
    Frames(16);
    EXPECT_NEAR(graphic->GetSkeleton()->FindBone("arm")->rotation, 0, 1e-3);
    graphic->freeze = false;
    engine.timeScale = 0;
    Frames(16);
    EXPECT_NEAR(graphic->GetSkeleton()->FindBone("arm")->rotation, 0, 1e-3) << "game time stopped";
    graphic->unscaledTime = true;
    // Neither the frozen nor the stopped frames moved the animation, so these 16 frames alone
    // bring it to 0.5 s and 90°.
    Frames(16);
    EXPECT_NEAR(graphic->GetSkeleton()->FindBone("arm")->rotation, 90, 0.5);
}

}  // namespace
