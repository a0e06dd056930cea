/*
 * Checks two Util helpers that need engine objects: a timed rotation and a sprite made from a
 * texture. The rotation moves only when the engine is stepped, so the test advances time by hand
 * and compares angles after each quarter second.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/tween/TweenManager.h"
#include "host/util/Util.h"

namespace host {
namespace {

TEST(UtilRotateTo, LoopingSpinsOneTurnPerPeriod) {
    engine::Engine engine;
    engine::Node* marker = engine::Node::Create("marker");
    Util::RotateTo(marker, {0, 0, 360}, 1, true);
    // A quarter second turns 90 degrees; the fourth step completes the turn and reads 0, not 360.
    const float expected[] = {90, 180, 270, 0, 90, 180};  // each quarter second
    for (float z : expected) {
        engine.Step(0.25f);
        EXPECT_NEAR(marker->localEulerAngles.z, z, 1e-3);
    }

    engine::Node* once = engine::Node::Create("once");
    // Halfway from 350 to 0 is 175; the shortest arc would pass 355.
    once->localEulerAngles = {10, 0, 350};
    Util::RotateTo(once, {0, 0, 0}, 1, false);
    engine.Step(0.5f / 2);
    engine.Step(0.5f / 2);
    EXPECT_NEAR(once->localEulerAngles.z, 175, 1e-3) << "the long way: no shortest arc";
    EXPECT_NEAR(once->localEulerAngles.x, 5, 1e-3);
    engine.Step(0.25f);
    engine.Step(0.25f);
    EXPECT_FLOAT_EQ(once->localEulerAngles.z, 0);
    EXPECT_EQ(engine::TweenManager::Of(engine).ActiveCount(), 1) << "only the loop remains";
    // A null node is accepted and ignored.
    Util::RotateTo(nullptr, {0, 0, 1}, 1, false);
}

TEST(UtilCreateTexture, CoversTheWholeTextureAboutItsCentre) {
    // 8 by 4 pixels at four bytes each.
    auto texture = std::make_shared<engine::Texture2D>(8, 4, std::vector<uint8_t>(8 * 4 * 4, 255));
    auto sprite = Util::createTexture(texture);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->rect(), (engine::Rect{0, 0, 8, 4}));
    EXPECT_EQ(sprite->pivot(), (engine::Vector2{0.5f, 0.5f}));
    EXPECT_EQ(sprite->GetTexture(), texture.get());
    EXPECT_EQ(Util::createTexture(nullptr), nullptr);
}

}  // namespace
}  // namespace host
