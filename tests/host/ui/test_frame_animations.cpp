#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/animation/Animator.h"
#include "engine/assets/Texture2D.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "host/ui/AnimUpdateMode.h"
#include "host/ui/PathMoveAnim.h"
#include "host/ui/UIImageAnimation.h"
#include "host/ui/UIRoleAnimation.h"
#include "host/ui/UISpriteAnimation.h"
#include "host/ui/UITextAnimation.h"
#include "host/ui/UITextureAnimation.h"

namespace host {
namespace {

using engine::Value;

std::shared_ptr<engine::Texture2D> Texture(int w, int h) {
    return std::make_shared<engine::Texture2D>(w, h,
                                               std::vector<uint8_t>(size_t(w) * h * 4, 255));
}

struct FrameTest : ::testing::Test {
    uitest::UiWorld world;
    std::shared_ptr<engine::Texture2D> sheet = Texture(64, 16);
    std::vector<std::shared_ptr<engine::Sprite>> sprites;

    FrameTest() {
        for (int i = 0; i < 8; ++i)
            sprites.push_back(std::make_shared<engine::Sprite>(
                sheet, engine::Rect{float(i * 8), 0, float(8 + i), 16}));
    }
    Value SpriteList(int n) {
        engine::ValueList list;
        for (int i = 0; i < n; ++i) list.push_back(Value(sprites[i].get()));
        return Value(list);
    }
    int Shown(engine::Image* image) {
        for (size_t i = 0; i < sprites.size(); ++i)
            if (image->GetSprite() == sprites[i].get()) return static_cast<int>(i);
        return -1;
    }
    engine::Node* Node(const char* name = "anim") {
        return world.Build(std::string(R"({"name": ")") + name +
                           R"(", "rect": {}, "components": [{"type": "Image"}]})");
    }
    void Steps(int n, float dt) {
        for (int i = 0; i < n; ++i) world.engine.Step(dt);
    }
};

TEST_F(FrameTest, SpriteFlipBookLoopsOrEndsOnce) {
    engine::Node* node = Node();
    auto* anim = node->AddComponent<UISpriteAnimation>();
    anim->SetSpritesValue(SpriteList(4));
    auto* image = node->GetComponent<engine::Image>();
    EXPECT_FLOAT_EQ(anim->GetLength(), 0.5f);
    Steps(1, 0.125f);  // the start shows sprite 0; the update of the same frame advances
    EXPECT_EQ(Shown(image), 1);
    EXPECT_EQ(node->GetComponent<engine::RectTransform>()->sizeDelta.x, 9) << "snapped";
    Steps(3, 0.125f);
    EXPECT_EQ(Shown(image), 0) << "after 0.5 s, round again";

    auto done = uitest::MakeRecorder();
    engine::Object* reported = nullptr;
    bool playingAtEnd = true;
    int shownAtEnd = -1;
    // The node goes at the end of the frame: what it shows is looked at from the callback.
    done->onCall = [&](const std::vector<Value>& args) {
        reported = args[0].AsObject();
        playingAtEnd = anim->isPlay;
        shownAtEnd = Shown(image);
    };
    anim->isLoop = false;
    anim->isDestroyOnFinish = true;
    anim->onComplete = done;
    engine::Ref<engine::Node> alive(node);
    Steps(4, 0.125f);
    EXPECT_FALSE(playingAtEnd);
    EXPECT_EQ(shownAtEnd, 3) << "the last sprite stays";
    EXPECT_EQ(done->Count(), 1u);
    EXPECT_EQ(reported, node);
    EXPECT_FALSE(alive) << "destroyed after its callback";
}

// Each component, with a frame time of exactly one step: which advance.
TEST_F(FrameTest, ExactlyOneStepAdvancesOnlyTheInclusiveClocks) {
    engine::Node* s = Node("sprite");
    auto* sprite = s->AddComponent<UISpriteAnimation>();
    sprite->SetSpritesValue(SpriteList(4));
    engine::Node* r = Node("role");
    auto* role = r->AddComponent<UIRoleAnimation>();
    role->SetSpritesValue(SpriteList(8));
    engine::Node* t = world.Build(R"({"name": "tex", "rect": {}})");
    auto* tex = t->AddComponent<UITextureAnimation>();
    tex->Fps = 8;
    tex->SetTexture(Value(Texture(32, 32).get()));
    engine::Node* raw = world.Build(R"({"name": "raw", "rect": {}, "components": [{"type": "RawImage"}]})");
    auto* strip = raw->AddComponent<UIImageAnimation>();
    strip->SetHCount(4);
    auto texture = Texture(32, 8);
    strip->SetTexture(Value(texture.get()));

    Steps(1, 0.125f);
    EXPECT_EQ(sprite->FrameIndex(), 1) << "sprite: reaching the step is enough";
    EXPECT_EQ(role->FrameIndex(), 0) << "role: must exceed it";
    EXPECT_EQ(tex->Sprites().size(), 16u);
    EXPECT_EQ(t->GetComponent<engine::Image>()->GetSprite(), tex->Sprites()[0].get())
        << "texture: must exceed it";
    EXPECT_FLOAT_EQ(raw->GetComponent<engine::RawImage>()->uvRect.x, 0.25f)
        << "image strip: reaching is enough";
}

TEST_F(FrameTest, RoleAnimationKeepsItsCycleForTheSameAction) {
    engine::Node* node = Node();
    auto* role = node->AddComponent<UIRoleAnimation>();
    role->SetSpritesValue(SpriteList(8));
    auto* image = node->GetComponent<engine::Image>();
    Steps(2, 0.13f);
    EXPECT_EQ(Shown(image), 2);
    role->SetAct(0);
    EXPECT_EQ(Shown(image), 2) << "same action: nothing restarts";
    role->SetAct(1);
    EXPECT_EQ(Shown(image), 4) << "frame 0 of action 1";
    Steps(4, 0.13f);
    EXPECT_EQ(Shown(image), 4) << "a cycle of hCount frames";
    role->ani_Act = 5;
    Steps(1, 0.13f);  // frames it does not hold are skipped, not read
    EXPECT_EQ(Shown(image), 4);
}

TEST_F(FrameTest, ImageStripWalksTheUvRectangleForItsPasses) {
    engine::Node* node = world.Build(R"({"name": "raw", "rect": {}, "components": [{"type": "RawImage"}]})");
    auto* anim = node->AddComponent<UIImageAnimation>();
    auto done = uitest::MakeRecorder();
    anim->onComplete = done;
    anim->times = 2;
    anim->SetHCount(4);
    anim->SetVCount(2);
    anim->SetDir(1);
    auto texture = Texture(256, 128);
    anim->SetTexture(Value(texture.get()));
    auto* image = node->GetComponent<engine::RawImage>();
    EXPECT_EQ(image->GetRectTransform()->sizeDelta, (engine::Vector2{64, 64}));
    EXPECT_EQ(image->uvRect, (engine::Rect{0, 0.5f, 0.25f, 0.5f}));
    std::vector<float> xs;
    for (int i = 0; i < 9; ++i) {
        world.engine.Step(0.125f);
        xs.push_back(image->uvRect.x);
    }
    EXPECT_EQ(xs, (std::vector<float>{0.25f, 0.5f, 0.75f, 0, 0.25f, 0.5f, 0.75f, 0.75f, 0.75f}));
    EXPECT_EQ(done->Count(), 1u);
    EXPECT_FALSE(anim->isPlay);
}

TEST_F(FrameTest, TextureSheetIsCutFromTheBottomLeft) {
    engine::Node* node = world.Build(R"({"name": "sheet", "rect": {}})");
    auto* anim = node->AddComponent<UITextureAnimation>();
    EXPECT_FALSE(node->GetActiveSelf()) << "no texture: switched off";
    anim->SetTexture(Value(Texture(256, 256).get()));
    EXPECT_TRUE(node->GetActiveSelf());
    ASSERT_EQ(anim->Sprites().size(), 16u);
    const engine::Sprite& five = *anim->Sprites()[5];
    EXPECT_EQ(five.GetName(), "5");
    // (64, 64) from the bottom-left is (64, 128) from the top-left, where sprites count.
    EXPECT_EQ(five.rect(), (engine::Rect{64, 128, 64, 64}));
    EXPECT_EQ(node->GetComponent<engine::Image>()->raycastTarget, false);
    anim->SetAction(2);
    EXPECT_EQ(node->GetComponent<engine::Image>()->GetSprite(), anim->Sprites()[8].get());

    anim->loop = false;
    Steps(4, 0.11f);
    EXPECT_FALSE(node->GetActiveSelf()) << "a one-shot run ends by switching its node off";
    EXPECT_EQ(node->GetComponent<engine::Image>()->GetSprite(), anim->Sprites()[11].get());
    anim->Play();
    EXPECT_TRUE(node->GetActiveSelf());
}

TEST_F(FrameTest, TrailingDotsComeOneByOne) {
    engine::Node* node = world.Build(R"({"name": "label", "rect": {},
        "components": [{"type": "Text", "fields": {"text": "Loading..."}}]})");
    auto* anim = node->AddComponent<UITextAnimation>();
    anim->count = 3;
    anim->time = 0.5f;
    auto* text = node->GetComponent<engine::Text>();
    const char* expected[] = {"Loading.", "Loading..", "Loading...", "Loading", "Loading."};
    world.engine.Step(0.25f);
    EXPECT_EQ(text->GetText(), "Loading...") << "untouched until the first step";
    world.engine.Step(0.25f);
    for (const char* e : expected) {
        EXPECT_EQ(text->GetText(), e);
        Steps(2, 0.25f);
    }

    engine::Node* typed = world.Build(R"({"name": "typed", "rect": {},
        "components": [{"type": "Text", "fields": {"text": "héllo"}}]})");
    typed->AddComponent<UITextAnimation>()->time = 1;
    auto* label = typed->GetComponent<engine::Text>();
    Steps(4, 0.25f);
    EXPECT_EQ(label->GetText(), "h");
    Steps(4, 0.25f);
    EXPECT_EQ(label->GetText(), "hé") << "counted in UTF-16 units, never splitting a character";
    Steps(16, 0.25f);
    EXPECT_EQ(label->GetText(), "") << "then from empty again";
}

TEST_F(FrameTest, PathWalkerTurnsAtEachEnd) {
    engine::Node* node = Node();
    auto* role = node->AddComponent<UIRoleAnimation>();
    role->SetSpritesValue(SpriteList(8));
    role->hCount = 2;
    auto* walk = node->AddComponent<PathMoveAnim>();
    walk->pathpoints = {{0, 0, 0}, {100, 0, 0}};
    walk->movespeed = 100;
    auto* rect = node->GetComponent<engine::RectTransform>();
    Steps(1, 0.25f);
    EXPECT_EQ(role->ani_Act, 2) << "walking right";
    Steps(2, 0.25f);
    EXPECT_NEAR(rect->anchoredPosition.x, 50, 1e-3);
    Steps(3, 0.25f);
    EXPECT_EQ(role->ani_Act, 1) << "walking back left";
    EXPECT_NEAR(rect->anchoredPosition.x, 100, 1e-3);
    Steps(5, 0.25f);
    EXPECT_EQ(role->ani_Act, 2);
}

TEST_F(FrameTest, AnimatorsPlayClipsAndCanIgnoreTheTimeScale) {
    engine::Node* node = world.Build(R"({"name": "spinner", "rect": {},
        "components": [{"type": "Image"},
          {"type": "Animator", "fields": {"clips": [
              ["spin", 1, true, [["", "localEulerAngles.z", [0, 0, 1, -360]]]],
              ["fade", 0.5, false, [["", "color.a", [0, 1, 0.5, 0]]]]]}},
          {"type": "AnimUpdateMode"}],
        "children": [{"name": "inner", "rect": {}, "components": [{"type": "Animator",
            "fields": {"clips": [["grow", 1, false, [["", "localScale.x", [0, 1, 1, 2]]]]]}}]}]})");
    auto* animator = node->GetComponent<engine::Animator>();
    world.engine.timeScale = 0;
    Steps(1, 0.25f);
    EXPECT_EQ(animator->GetCurrentState(), "spin");
    EXPECT_NEAR(node->localEulerAngles.z, -90, 1e-3) << "real time, though the game stands";
    EXPECT_NEAR(node->Find("inner")->localScale.x, 1.25, 1e-3);
    Steps(4, 0.25f);
    EXPECT_NEAR(node->localEulerAngles.z, -90, 1e-3) << "looping";
    animator->Play("fade");
    Steps(3, 0.25f);
    EXPECT_FLOAT_EQ(node->GetComponent<engine::Image>()->color.a, 0);
    EXPECT_FALSE(animator->IsPlaying()) << "a one-shot clip ends";
    EXPECT_THROW(world.Build(R"({"name": "bad", "components": [{"type": "Animator",
        "fields": {"clips": [["x", 1, true, [["", "color.a", [0]]]]]}}]})"),
                 std::runtime_error);
}

}  // namespace
}  // namespace host
