#include <gtest/gtest.h>

#include <cmath>

#include "UiTestSupport.h"
#include "engine/assets/Sprite.h"
#include "engine/ui/Image.h"
#include "host/ui/UIFogImage.h"
#include "host/ui/UIHollowMask.h"
#include "host/ui/UIScrapeImage.h"

namespace {

std::shared_ptr<engine::Sprite> OpaqueSprite(int w, int h) {
    auto texture = std::make_shared<engine::Texture2D>(
        w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 255));
    return std::make_shared<engine::Sprite>(
        texture, engine::Rect{0, 0, static_cast<float>(w), static_cast<float>(h)});
}

class PixelEffects : public ::testing::Test {
protected:
    engine::Node* Picture(const std::string& components, int w = 100, int h = 100) {
        engine::Node* root =
            world.Build(R"({"name": "Root", "rect": {}, "components": [{"type": "Canvas"}]})");
        engine::Node* node = world.Build(R"({"name": "P", "rect": {"sizeDelta": [)" +
                                             std::to_string(w) + ", " + std::to_string(h) +
                                             R"(]}, "components": [{"type": "Image"})" +
                                             components + "]}",
                                         root);
        node->GetComponent<engine::Image>()->SetSprite(OpaqueSprite(w, h));
        return node;
    }
    float Hole(const char* name) {
        return hollow->GetComponent<engine::Image>()->GetMaterial()->GetFloat(name);
    }
    uitest::UiWorld world;
    engine::Node* hollow = nullptr;
};

TEST_F(PixelEffects, HollowMaskPlacesItsHoleInScreenFractions) {
    hollow = Picture(R"(, {"type": "UIHollowMask"})", 720, 1280);
    auto* mask = hollow->GetComponent<host::UIHollowMask>();
    struct Case {
        float x, y, w, h, pivot;
        float cx, cy, sx, sy;
    } cases[] = {
        {0, 0, 200, 100, 0, 0.5f, 0.5f, 100.0f / 720, 50.0f / 1280},
        {0, 0, 200, 100, 1, 0.5f, 1.0f, 100.0f / 720, 50.0f / 1280},  // centre on the top edge
        {-360, -320, 72, 128, 0, 0.0f, 0.25f, 0.05f, 0.05f},
    };
    for (const Case& c : cases) {
        mask->Set(c.x, c.y, c.w, c.h, c.pivot);
        EXPECT_FLOAT_EQ(Hole("_centerX"), c.cx);
        EXPECT_FLOAT_EQ(Hole("_centerY"), c.cy);
        EXPECT_FLOAT_EQ(Hole("_sizeX"), c.sx);
        EXPECT_FLOAT_EQ(Hole("_sizeY"), c.sy);
    }
    EXPECT_EQ(hollow->GetComponent<engine::Image>()->GetMaterial()->shader(), "Custom/MaskHollow");
}

TEST_F(PixelEffects, HollowMaskShrinksFromTheScreenToItsRectangleInAnAnimation) {
    hollow = Picture(R"(, {"type": "UIHollowMask"})", 720, 1280);
    auto* mask = hollow->GetComponent<host::UIHollowMask>();
    world.Frames(1);
    EXPECT_FALSE(mask->GetEnabled()) << "no per-frame work until it plays";

    mask->Set(0, 0, 0, 100, 0);
    float before = Hole("_sizeY");
    mask->Play();
    EXPECT_FALSE(mask->GetEnabled()) << "an empty hole does not play";
    EXPECT_EQ(Hole("_sizeY"), before);

    mask->Set(100, 200, 200, 100, 0);
    mask->Play();
    EXPECT_TRUE(mask->GetEnabled());
    EXPECT_FLOAT_EQ(Hole("_sizeX"), 0.5f) << "open to the whole screen";
    world.Frames(1, 0.075f);  // half way
    EXPECT_NEAR(Hole("_centerX"), (360 + 50) / 720.0f, 1e-5);
    EXPECT_NEAR(Hole("_sizeX"), (720 - 260) / 2 / 720.0f, 1e-5);
    world.Frames(3, 0.05f);
    EXPECT_FALSE(mask->GetEnabled());
    EXPECT_NEAR(Hole("_centerX"), (360 + 100) / 720.0f, 1e-5);
    EXPECT_NEAR(Hole("_centerY"), (640 + 200) / 1280.0f, 1e-5);
    EXPECT_NEAR(Hole("_sizeX"), 100 / 720.0f, 1e-5);
    EXPECT_NEAR(Hole("_sizeY"), 50 / 1280.0f, 1e-5);
}

TEST_F(PixelEffects, FogClearsSoftDiscsAndUploadsOnlyChanges) {
    engine::Node* node = Picture(R"(, {"type": "UIFogImage"})");
    auto* fog = node->GetComponent<host::UIFogImage>();
    fog->Init();
    ASSERT_NE(fog->texture(), nullptr);
    EXPECT_NE(fog->texture(), OpaqueSprite(1, 1)->GetTexture());
    EXPECT_EQ(node->GetComponent<engine::Image>()->GetSprite()->GetTexture(), fog->texture())
        << "the image shows the copy";
    auto alphaAt = [&](float x, float y) { return fog->GetPixelAlpha({x, y}); };
    uint64_t version = fog->texture()->version();
    fog->SetPixel({0, 0});
    struct Case {
        float x, y;
        float low, high;
    } cases[] = {
        {0, 0, 0, 0},          // the centre
        {10, 0, 0, 0},         // inside radius 15
        {15, 20, 0.3f, 0.4f},  // distance 25: (25 - 15) / (40 - 15)
        {9, -40, 1, 1},        // distance 41: outside the soft edge
        {30, 30, 0.9f, 1},     // distance 42.4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_GE(alphaAt(c.x, c.y), c.low - 1e-3f);
        EXPECT_LE(alphaAt(c.x, c.y), c.high + 1e-3f);
    }
    EXPECT_EQ(fog->texture()->version(), version + 1);
    fog->SetPixel({0, 0});
    EXPECT_EQ(fog->texture()->version(), version + 1) << "nothing changed, nothing uploaded";

    std::vector<uint8_t> saved = fog->GetPixels();
    fog->SetPixel({-40, 40});
    EXPECT_EQ(alphaAt(-40, 40), 0);
    fog->SetPixels(saved);
    EXPECT_EQ(alphaAt(-40, 40), 1) << "a saved state comes back";
}

TEST_F(PixelEffects, FogAndScratchWithoutASpriteDoNothing) {
    engine::Node* node = Picture(R"(, {"type": "UIFogImage"}, {"type": "UIScrapeImage"})");
    node->GetComponent<engine::Image>()->SetSprite(nullptr);
    auto* fog = node->GetComponent<host::UIFogImage>();
    fog->Init();
    fog->SetPixel({0, 0});
    EXPECT_EQ(fog->texture(), nullptr);
    EXPECT_EQ(fog->GetPixelAlpha({0, 0}), 0);
    world.Frames(1);
    EXPECT_EQ(node->GetComponent<host::UIScrapeImage>()->texture(), nullptr);
}

TEST_F(PixelEffects, ScratchCardFinishesOnceAtItsShare) {
    engine::Node* node = Picture(R"(, {"type": "UIScrapeImage", "fields": {"percent": 0.5}})");
    auto* card = node->GetComponent<host::UIScrapeImage>();
    auto finished = uitest::MakeRecorder(), started = uitest::MakeRecorder();
    card->onFinish = finished;
    card->onStart = started;
    world.Frames(1);
    ASSERT_NE(card->texture(), nullptr);
    EXPECT_EQ(card->mTotalPixels, 10000);
    card->OnPointerDown(nullptr);
    EXPECT_EQ(started->Count(), 1u);

    int countAtFinish = -1, countBefore = 0;
    finished->onCall = [&](const auto&) { countAtFinish = card->mChangePixels; };
    for (int y = 5; y < 100 && card->GetEnabled(); y += 10)
        for (int x = 5; x < 100 && card->GetEnabled(); x += 10) {
            countBefore = card->mChangePixels;
            card->Scratch(x, y);
        }
    ASSERT_EQ(finished->Count(), 1u);
    EXPECT_GE(countAtFinish, 5000);
    EXPECT_LT(countBefore, 5000);
    EXPECT_FALSE(card->GetEnabled()) << "scratching stops until Reset";

    card->percent = 2;
    card->Reset();
    EXPECT_EQ(card->percent, 1) << "clamped";
    EXPECT_EQ(card->mChangePixels, 0);
    EXPECT_TRUE(card->GetEnabled());
}

TEST_F(PixelEffects, ScratchCountsOnlyStrokesCentredInsideThePadding) {
    engine::Node* node =
        Picture(R"(, {"type": "UIScrapeImage", "fields": {"padding": [10, 20, 30, 40], "radius": 3}})");
    auto* card = node->GetComponent<host::UIScrapeImage>();
    world.Frames(1);
    EXPECT_EQ(card->mInteraction, (engine::Rect{10, 30, 70, 30}));
    EXPECT_EQ(card->mTotalPixels, 2100);
    card->Scratch(5, 50);
    EXPECT_EQ(card->mChangePixels, 0) << "left of the area";
    card->Scratch(10, 50);
    int first = card->mChangePixels;
    EXPECT_GT(first, 20) << "on the edge counts";
    card->Scratch(10, 50);
    EXPECT_EQ(card->mChangePixels, first) << "cleared texels count once";
}

}  // namespace
