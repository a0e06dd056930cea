/*
 * Checks easing functions against closed formulas, and runs tweens, sequences, paths and shortcuts
 * inside a real engine. Time passes only when a test calls engine.Step, often through Run, whose
 * default quarter-second steps are exact in binary floating point, so expected values can be
 * worked out by hand. A typical test sets a starting value, creates a tween, runs part of its
 * length, then compares the property midway and at the end. Tweens made by FloatTo all write the
 * fixture's one value member, so two alive at once in a test overwrite each other.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/tween/Shortcuts.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

constexpr double kPi = std::numbers::pi;

// The constant n1 is d1 squared (2.75 * 2.75 = 7.5625), so the first arc reaches exactly 1 at x =
// 1 / d1, where the next branch takes over.
double OutBounce(double x) {
    const double n1 = 7.5625, d1 = 2.75;
    if (x < 1 / d1) return n1 * x * x;
    if (x < 2 / d1) return n1 * (x -= 1.5 / d1) * x + 0.75;
    if (x < 2.5 / d1) return n1 * (x -= 2.25 / d1) * x + 0.9375;
    return n1 * (x -= 2.625 / d1) * x + 0.984375;
}

// The closed forms, written independently of the library's own arithmetic.
struct EaseCase {
    Ease ease;
    // A plain function pointer takes both a named function such as OutBounce and a lambda without
    // captures. The lambdas can still use c1 to c5 because those have static storage.
    double (*f)(double);
};
// c1 must stay first, since c2 (about 2.595) and c3 (2.70158) are computed from it. These three
// shape the Back curves, while c4 and c5 set how fast the sine in the Elastic curves turns.
const double c1 = 1.70158, c2 = c1 * 1.525, c3 = c1 + 1, c4 = 2 * kPi / 3, c5 = 2 * kPi / 4.5;
const EaseCase kEases[] = {
    {Ease::Linear, [](double x) { return x; }},
    {Ease::InSine, [](double x) { return 1 - std::cos(x * kPi / 2); }},
    {Ease::OutSine, [](double x) { return std::sin(x * kPi / 2); }},
    {Ease::InOutSine, [](double x) { return -(std::cos(kPi * x) - 1) / 2; }},
    {Ease::InQuad, [](double x) { return x * x; }},
    {Ease::OutQuad, [](double x) { return 1 - (1 - x) * (1 - x); }},
    {Ease::InOutQuad,
     [](double x) { return x < 0.5 ? 2 * x * x : 1 - std::pow(-2 * x + 2, 2) / 2; }},
    {Ease::InCubic, [](double x) { return x * x * x; }},
    {Ease::OutCubic, [](double x) { return 1 - std::pow(1 - x, 3); }},
    {Ease::InOutCubic,
     [](double x) { return x < 0.5 ? 4 * x * x * x : 1 - std::pow(-2 * x + 2, 3) / 2; }},
    {Ease::InQuart, [](double x) { return std::pow(x, 4); }},
    {Ease::OutQuart, [](double x) { return 1 - std::pow(1 - x, 4); }},
    {Ease::InOutQuart,
     [](double x) { return x < 0.5 ? 8 * std::pow(x, 4) : 1 - std::pow(-2 * x + 2, 4) / 2; }},
    {Ease::InQuint, [](double x) { return std::pow(x, 5); }},
    {Ease::OutQuint, [](double x) { return 1 - std::pow(1 - x, 5); }},
    {Ease::InOutQuint,
     [](double x) { return x < 0.5 ? 16 * std::pow(x, 5) : 1 - std::pow(-2 * x + 2, 5) / 2; }},
    {Ease::InExpo, [](double x) { return x == 0 ? 0 : std::pow(2, 10 * x - 10); }},
    {Ease::OutExpo, [](double x) { return x == 1 ? 1 : 1 - std::pow(2, -10 * x); }},
    {Ease::InOutExpo,
     [](double x) {
         // The end points need their own cases: at x = 0 the third branch would give 2^-10 / 2,
         // about 0.0005, which is far outside the test's tolerance of 1e-6.
         return x == 0   ? 0
                : x == 1 ? 1
                : x < 0.5 ? std::pow(2, 20 * x - 10) / 2
                          : (2 - std::pow(2, -20 * x + 10)) / 2;
     }},
    {Ease::InCirc, [](double x) { return 1 - std::sqrt(1 - x * x); }},
    {Ease::OutCirc, [](double x) { return std::sqrt(1 - (x - 1) * (x - 1)); }},
    {Ease::InOutCirc,
     [](double x) {
         // The halves meet at x = 0.5, which takes the second branch: the root is 0 there, so the
         // result is (0 + 1) / 2 = 0.5.
         return x < 0.5 ? (1 - std::sqrt(1 - 4 * x * x)) / 2
                        : (std::sqrt(1 - std::pow(-2 * x + 2, 2)) + 1) / 2;
     }},
    {Ease::InElastic,
     [](double x) {
         // Without the check, x = 0 would give about -0.0005, because the sine is not zero there.
         return x == 0 || x == 1 ? x : -std::pow(2, 10 * x - 10) * std::sin((x * 10 - 10.75) * c4);
     }},
    {Ease::OutElastic,
     [](double x) {
         // Here x = 1 is the end that needs the check: the formula alone gives 1 + 2^-10 * 0.5,
         // about 1.0005.
         return x == 0 || x == 1 ? x : std::pow(2, -10 * x) * std::sin((x * 10 - 0.75) * c4) + 1;
     }},
    {Ease::InOutElastic,
     [](double x) {
         if (x == 0 || x == 1) return x;
         // At x = 0.5 the power is 1 and the sine is -1, so the second half starts at -1 / 2 + 1 =
         // 0.5, just where the first half ends.
         return x < 0.5 ? -(std::pow(2, 20 * x - 10) * std::sin((20 * x - 11.125) * c5)) / 2
                        : std::pow(2, -20 * x + 10) * std::sin((20 * x - 11.125) * c5) / 2 + 1;
     }},
    {Ease::InBack, [](double x) { return c3 * x * x * x - c1 * x * x; }},
    {Ease::OutBack,
     [](double x) { return 1 + c3 * std::pow(x - 1, 3) + c1 * std::pow(x - 1, 2); }},
    {Ease::InOutBack,
     [](double x) {
         // The first half dips below zero before it rises: x = 0.25 gives 0.25 * (1.797 - 2.595) /
         // 2, about -0.0997. An ease clamped to the range 0 to 1 would fail here.
         return x < 0.5 ? (std::pow(2 * x, 2) * ((c2 + 1) * 2 * x - c2)) / 2
                        : (std::pow(2 * x - 2, 2) * ((c2 + 1) * (x * 2 - 2) + c2) + 2) / 2;
     }},
    {Ease::InBounce, [](double x) { return 1 - OutBounce(1 - x); }},
    {Ease::OutBounce, OutBounce},
    {Ease::InOutBounce,
     [](double x) {
         // Each half is a bounce squeezed into half the range, the first one mirrored. The second
         // starts at (1 + OutBounce(0)) / 2 = 0.5.
         return x < 0.5 ? (1 - OutBounce(1 - 2 * x)) / 2 : (1 + OutBounce(2 * x - 1)) / 2;
     }},
};

// The five sample points are exact as floats, so the cast to float loses nothing and the
// comparisons with 0 and 1 in the table do hit. 0.5 tests the seam of the two-part curves. A curve
// missing from kEases is not tested, so a new ease needs a row there.
TEST(Ease, EveryCurveMatchesItsClosedForm) {
    for (const EaseCase& c : kEases) {
        SCOPED_TRACE(EaseName(c.ease));
        for (double x : {0.0, 0.25, 0.5, 0.75, 1.0})
            EXPECT_NEAR(Evaluate(c.ease, static_cast<float>(x)), c.f(x), 1e-6) << "at " << x;
    }
}

// GoogleTest builds a new fixture for each test, so no tween or value carries over. The engine
// must be declared before tweens, which is bound to that engine's manager when the fixture is
// constructed.
struct TweenTest : ::testing::Test {
    Engine engine;
    TweenManager& tweens = TweenManager::Of(engine);
    float value = 0;

    // The end value is absolute unless the test calls SetRelative, and the start is whatever the
    // getter returns when the tween begins, so tests set value first.
    Tweener* FloatTo(float end, float duration) {
        return tweens.To<float>([this] { return value; }, [this](float v) { value = v; }, end,
                                duration);
    }
    // Steps until the requested time is reached, so Run(0.5f) takes two default steps. The 1e-4
    // margin stops rounding in t from adding one step too many. A length that is not a multiple of
    // dt is rounded up: Run(0.3f) also advances 0.5 s.
    void Run(float seconds, float dt = 0.25f) {
        for (float t = 0; t < seconds - 1e-4f; t += dt) engine.Step(dt);
    }
};

// Values seen at each quarter second of a one-second tween from 0 to 10 looping three times.
TEST_F(TweenTest, LoopKindsRepeatAsTheySay) {
    struct Case {
        const char* name;
        LoopType type;
        int loops;
        std::vector<float> seen;  // after 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5 s
    };
    const Case cases[] = {
        {"restart", LoopType::Restart, 3, {5, 0, 5, 0, 5, 10, 10}},
        {"yoyo", LoopType::Yoyo, 3, {5, 10, 5, 0, 5, 10, 10}},
        {"incremental", LoopType::Incremental, 3, {5, 10, 15, 20, 25, 30, 30}},
        {"for ever", LoopType::Restart, -1, {5, 0, 5, 0, 5, 0, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        value = 0;
        int steps = 0, completes = 0;
        Tween* t = FloatTo(10, 1)->SetEase(Ease::Linear)->SetLoops(c.loops, c.type);
        t->OnStepComplete([&] { ++steps; })->OnComplete([&] { ++completes; });
        for (float expected : c.seen) {
            engine.Step(0.25f);
            engine.Step(0.25f);
            EXPECT_NEAR(value, expected, 1e-4);
        }
        // A loop count of -1 has no end, so that row expects no completion, yet still three
        // finished passes within 3.5 s.
        EXPECT_EQ(completes, c.loops > 0 ? 1 : 0);
        EXPECT_EQ(steps, 3) << "one per finished pass";
        // The endless tween would otherwise go on writing value in a later row, and its callbacks
        // hold references to steps and completes, which end with this loop body. Step(0) then runs
        // a frame in which no time passes.
        tweens.KillAll();
        engine.Step(0);
    }
}

TEST_F(TweenTest, DelayFromRelativeAndSpeedBased) {
    FloatTo(10, 1)->SetEase(Ease::Linear)->SetDelay(0.5f);
    value = 4;  // taken when the delay ends, not at creation
    Run(0.5f);
    EXPECT_FLOAT_EQ(value, 4);
    Run(0.5f);
    // Halfway from 4 to 10. Had the start been taken at creation, when value was 0, this would be
    // 5.
    EXPECT_NEAR(value, 7, 1e-4);
    Run(0.5f);
    EXPECT_FLOAT_EQ(value, 10);

    value = 2;
    // From turns the tween round: it runs from the given 8 back to the 2 that value held. SetEase
    // returns the base type, so the cast is needed to reach From.
    static_cast<Tweener*>(FloatTo(8, 1)->SetEase(Ease::Linear))->From();
    EXPECT_FLOAT_EQ(value, 8) << "a from-tween shows its start at once";
    Run(0.5f);
    EXPECT_NEAR(value, 5, 1e-4);
    Run(0.5f);
    EXPECT_FLOAT_EQ(value, 2);

    value = 1;
    // With SetRelative the 3 is a distance, so the tween ends at 1 + 3 = 4.
    FloatTo(3, 1)->SetEase(Ease::Linear)->SetRelative();
    Run(1);
    EXPECT_FLOAT_EQ(value, 4);

    value = 0;
    // With SetSpeedBased the second argument is a speed and no longer a time: 20 units at 10 a
    // second take 2 s, which Duration reports once the tween has started.
    Tween* fast = FloatTo(20, 10)->SetEase(Ease::Linear)->SetSpeedBased();
    Run(1);
    EXPECT_NEAR(value, 10, 1e-4) << "10 units a second";
    EXPECT_FLOAT_EQ(fast->Duration(), 2);
}

// The time line is: first move and joined scale from 0 to 1, interval to 1.5, callback at 1.5,
// second move from 1.5 to 2.5. The inserted tween runs from 0.25 to 0.75 and does not lengthen the
// sequence.
TEST_F(TweenTest, SequencesPlaceTweensAndCallbacksOnATimeLine) {
    Node* node = Node::Create("n");
    std::vector<std::string> log;
    Sequence* s = tweens.NewSequence();
    auto keep = s->shared_from_this();  // to look at it once it is killed
    s->Append(DOLocalMoveX(node, 100, 1)->SetEase(Ease::Linear));
    s->Join(DOScale(node, 2, 1)->SetEase(Ease::Linear));
    s->AppendInterval(0.5f);
    s->AppendCallback([&] { log.push_back("callback at " + std::to_string(engine.time)); });
    s->Append(DOLocalMoveX(node, 300, 1)->SetEase(Ease::Linear));  // from where the first ended
    s->Insert(0.25f, FloatTo(1, 0.5f)->SetEase(Ease::Linear));
    s->OnComplete([&] { log.push_back("done"); });
    EXPECT_FLOAT_EQ(s->Duration(), 2.5f);
    EXPECT_EQ(tweens.ActiveCount(), 1) << "children belong to the sequence";

    Run(0.5f);
    EXPECT_NEAR(node->localPosition.x, 50, 1e-3);
    EXPECT_NEAR(node->localScale.x, 1.5, 1e-3) << "joined: same start";
    // The inserted tween has run 0.25 of its 0.5 seconds.
    EXPECT_NEAR(value, 0.5, 1e-3) << "inserted at 0.25";
    Run(1);
    EXPECT_FLOAT_EQ(node->localPosition.x, 100) << "the interval holds";
    // std::to_string prints six decimals, and the time is exact because it is a sum of quarter
    // seconds.
    EXPECT_EQ(log, std::vector<std::string>{"callback at 1.500000"});
    Run(0.5f);
    // Halfway from 100 to 300, which shows that the second move took its start from where the
    // first ended, not from the node's position when the sequence was built.
    EXPECT_NEAR(node->localPosition.x, 200, 1e-3);
    Run(0.5f);
    EXPECT_FLOAT_EQ(node->localPosition.x, 300);
    EXPECT_EQ(log.back(), "done");
    EXPECT_FALSE(s->IsActive()) << "auto-killed";
}

TEST_F(TweenTest, LoopingSequencesRestartOrComeBack) {
    Node* node = Node::Create("n");
    int calls = 0;
    Sequence* s = tweens.NewSequence();
    s->AppendCallback([&] { ++calls; });
    s->Append(DOLocalMoveX(node, 10, 1)->SetEase(Ease::Linear));
    s->Append(DOLocalMoveX(node, 20, 1)->SetEase(Ease::Linear));
    s->SetLoops(2, LoopType::Restart);
    Run(2.5f);
    // One pass lasts 2 s, so this is 0.5 s into the second. The first move starts again from its
    // recorded 0, not from the 20 that the node had reached. The callback at time 0 fires once in
    // each pass.
    EXPECT_NEAR(node->localPosition.x, 5, 1e-3) << "second pass from the start";
    EXPECT_EQ(calls, 2);
    Run(1.5f);
    EXPECT_FLOAT_EQ(node->localPosition.x, 20);

    node->localPosition.x = 0;
    calls = 0;
    Sequence* y = tweens.NewSequence();
    y->Append(DOLocalMoveX(node, 10, 1)->SetEase(Ease::Linear));
    y->Append(DOLocalMoveX(node, 20, 1)->SetEase(Ease::Linear));
    y->SetLoops(2, LoopType::Yoyo);
    Run(2.5f);
    // After 2.5 s the sequence is 0.5 s into its way back, at 1.5 on the time line, which is
    // halfway through the second move (10 to 20).
    EXPECT_NEAR(node->localPosition.x, 15, 1e-3) << "on the way back";
    Run(1.5f);
    EXPECT_FLOAT_EQ(node->localPosition.x, 0);
}

// With timeScale at 0, only the tween that asked for unscaled time through SetUpdate(true) moves.
// The second tween is the control and must stay at 0.
TEST_F(TweenTest, UnscaledTweensRunWhileTimeStands) {
    engine.timeScale = 0;
    float other = 0;
    FloatTo(10, 1)->SetEase(Ease::Linear)->SetUpdate(true);
    tweens.To<float>([&] { return other; }, [&](float v) { other = v; }, 10, 1);
    Run(0.5f);
    EXPECT_NEAR(value, 5, 1e-4);
    EXPECT_FLOAT_EQ(other, 0);
}

// One tween targets the image component and the other the node itself, and destroying the node
// must end both. The last Run passes the end of their one second, so a surviving tween would show
// up as a completion.
TEST_F(TweenTest, DestroyingTheTargetKillsItsTweens) {
    Node* node = Node::Create("n");
    auto* image = node->AddComponent<Image>();
    int kills = 0, completes = 0;
    DOFade(image, 0, 1)->OnKill([&] { ++kills; })->OnComplete([&] { ++completes; });
    DOMoveX(node, 50, 1)->OnKill([&] { ++kills; });
    Run(0.5f);
    Object::Destroy(node);
    Run(1);
    EXPECT_EQ(kills, 2);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenTest, ATweenKilledInItsOwnCallbackStopsThere) {
    int updates = 0, completes = 0, kills = 0;
    Tween* t = FloatTo(10, 1)->SetEase(Ease::Linear);
    // The second update comes at 0.5 s, so value stays at 5 although the engine runs on to 2 s.
    // OnKill must fire once, not again in later frames.
    t->OnUpdate([&] {
        if (++updates == 2) t->Kill();
    });
    t->OnComplete([&] { ++completes; })->OnKill([&] { ++kills; });
    Run(2);
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(kills, 1);
    EXPECT_NEAR(value, 5, 1e-4);

    // Killing with completion from its complete callback, and killing everything from a
    // callback, leave the manager consistent.
    Tween* u = FloatTo(20, 0.5f);
    // When u completes at 0.5 s, its callback finishes the other tween early, which jumps value to
    // 30. By itself that tween needs 2 s and would not get there within this Run.
    u->OnComplete([&] { tweens.KillAll(true); });
    FloatTo(30, 2);
    Run(1);
    EXPECT_EQ(tweens.ActiveCount(), 0);
    EXPECT_FLOAT_EQ(value, 30) << "killed with completion";
}

// Kill returns how many tweens it ended. No step runs in this test, so b can only reach scale 2
// because the second argument completes the tween before killing it.
TEST_F(TweenTest, KillByTargetAndById) {
    Node* a = Node::Create("a");
    Node* b = Node::Create("b");
    DOScale(a, 2, 1);
    DOMoveX(a, 2, 1);
    DOScale(b, 2, 1)->SetId("grow");
    EXPECT_EQ(tweens.Kill(a), 2);
    EXPECT_EQ(tweens.Kill(std::string("grow"), true), 1);
    EXPECT_FLOAT_EQ(b->localScale.x, 2);
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenTest, ColourTweenThroughAGetterAndSetter) {
    Color c{1, 1, 1, 1};
    tweens.To<Color>([&] { return c; }, [&](Color v) { c = v; }, Color{0, 0.5f, 1, 0}, 1)
        ->SetEase(Ease::Linear);
    Run(0.5f);
    EXPECT_NEAR(c.r, 0.5, 1e-4);
    EXPECT_NEAR(c.g, 0.75, 1e-4);
    EXPECT_NEAR(c.b, 1, 1e-4);
    EXPECT_NEAR(c.a, 0.5, 1e-4);
}

TEST_F(TweenTest, RotationTakesTheShortWayUnlessToldOtherwise) {
    Node* node = Node::Create("n");
    node->localEulerAngles.z = 350;
    DOLocalRotate(node, {0, 0, 10}, 1)->SetEase(Ease::Linear);
    Run(0.5f);
    // From 350 to 10 the short way is 20 degrees forward, so the middle is 360. The angle is not
    // wrapped back to 0 on the way.
    EXPECT_NEAR(node->localEulerAngles.z, 360, 1e-3);
    Run(0.5f);

    node->localEulerAngles.z = 0;
    // By the short way 0 to 360 would be no turn at all. FastBeyond360 keeps the full turn, so the
    // middle is 180.
    DOLocalRotate(node, {0, 0, 360}, 1, RotateMode::FastBeyond360)->SetEase(Ease::Linear);
    Run(0.5f);
    EXPECT_NEAR(node->localEulerAngles.z, 180, 1e-3);
}

// Every shortcut moves its own property half way by the middle and leaves the rest alone.
// Nodes start at (1, 2, 3) with scale (1, 2, 3), rectangles at (1, 2) with size (1, 2), the
// graphic white; every end value is 10 (or 10 on every axis).
TEST_F(TweenTest, ShortcutsMoveTheirPropertyAndNothingElse) {
    struct Case {
        const char* name;
        std::function<Tweener*(Node*, RectTransform*, Image*)> make;
        std::function<std::vector<float>(Node*, RectTransform*, Image*)> read;
        std::vector<float> halfway;
    };
    auto position = [](Node* n, RectTransform*, Image*) {
        Vector3 p = RectTransform::LocalPositionOf(n);
        return std::vector<float>{p.x, p.y, p.z};
    };
    auto scale = [](Node* n, RectTransform*, Image*) {
        return std::vector<float>{n->localScale.x, n->localScale.y, n->localScale.z};
    };
    auto rect = [](Node*, RectTransform* r, Image*) {
        return std::vector<float>{r->anchoredPosition.x, r->anchoredPosition.y, r->sizeDelta.x,
                                  r->sizeDelta.y};
    };
    auto colour = [](Node*, RectTransform*, Image* g) {
        return std::vector<float>{g->color.r, g->color.g, g->color.b, g->color.a};
    };
    const Vector3 ten{10, 10, 10};
    const Case cases[] = {
        {"DOMove", [&](Node* n, auto, auto) { return DOMove(n, ten, 1); }, position, {5.5f, 6, 6.5f}},
        {"DOMoveX", [](Node* n, auto, auto) { return DOMoveX(n, 10, 1); }, position, {5.5f, 2, 3}},
        {"DOMoveY", [](Node* n, auto, auto) { return DOMoveY(n, 10, 1); }, position, {1, 6, 3}},
        {"DOMoveZ", [](Node* n, auto, auto) { return DOMoveZ(n, 10, 1); }, position, {1, 2, 6.5f}},
        {"DOLocalMove", [&](Node* n, auto, auto) { return DOLocalMove(n, ten, 1); }, position,
         {5.5f, 6, 6.5f}},
        {"DOLocalMoveX", [](Node* n, auto, auto) { return DOLocalMoveX(n, 10, 1); }, position,
         {5.5f, 2, 3}},
        {"DOLocalMoveY", [](Node* n, auto, auto) { return DOLocalMoveY(n, 10, 1); }, position,
         {1, 6, 3}},
        {"DOScale", [](Node* n, auto, auto) { return DOScale(n, 10.0f, 1); }, scale, {5.5f, 6, 6.5f}},
        {"DOScaleX", [](Node* n, auto, auto) { return DOScaleX(n, 10, 1); }, scale, {5.5f, 2, 3}},
        {"DOScaleY", [](Node* n, auto, auto) { return DOScaleY(n, 10, 1); }, scale, {1, 6, 3}},
        {"DOAnchorPos", [](auto, RectTransform* r, auto) { return DOAnchorPos(r, {10, 10}, 1); },
         rect, {5.5f, 6, 1, 2}},
        {"DOAnchorPosX", [](auto, RectTransform* r, auto) { return DOAnchorPosX(r, 10, 1); }, rect,
         {5.5f, 2, 1, 2}},
        {"DOAnchorPosY", [](auto, RectTransform* r, auto) { return DOAnchorPosY(r, 10, 1); }, rect,
         {1, 6, 1, 2}},
        {"DOSizeDelta", [](auto, RectTransform* r, auto) { return DOSizeDelta(r, {10, 10}, 1); },
         rect, {1, 2, 5.5f, 6}},
        {"DOColor", [](auto, auto, Image* g) { return DOColor(g, {0, 0, 0, 0}, 1); }, colour,
         {0.5f, 0.5f, 0.5f, 0.5f}},
        {"DOFade", [](auto, auto, Image* g) { return DOFade(g, 0, 1); }, colour, {1, 1, 1, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = Node::Create("n", nullptr, &engine);
        Node* ui = Node::Create("ui", nullptr, &engine);
        auto* r = ui->AddComponent<RectTransform>();
        auto* image = ui->AddComponent<Image>();
        node->localPosition = {1, 2, 3};
        node->localScale = {1, 2, 3};
        r->anchoredPosition = {1, 2};
        r->sizeDelta = {1, 2};
        c.make(node, r, image)->SetEase(Ease::Linear);
        Run(0.5f);
        std::vector<float> seen = c.read(node, r, image);
        // The halfway list is indexed by what read returns, so a new row needs as many numbers as
        // its reader gives: three for position and scale, four for rect and colour.
        for (size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], c.halfway[i], 1e-4) << i;
        // The tween is only half done here, so its nodes are removed and the next row starts with
        // fresh ones.
        Object::DestroyImmediate(node);
        Object::DestroyImmediate(ui);
    }
}

// The path starts at the node's own position, so its length is 100 + 100 = 200 units, or 100 units
// a second. After 1.5 s the node is 50 units up the second leg and faces 90 degrees.
TEST_F(TweenTest, PathsMoveAtConstantSpeedAndLookAhead) {
    Node* node = Node::Create("n");
    PathTween* p =
        DOLocalPath(node, {{100, 0, 0}, {100, 100, 0}}, 2, PathType::Linear, PathMode::Sidescroller2D);
    p->SetEase(Ease::Linear);
    LookAlongPath(p, node, 0.01f);
    Run(0.5f);
    EXPECT_NEAR(node->localPosition.x, 50, 1e-3);
    EXPECT_NEAR(node->localEulerAngles.z, 0, 1e-3);
    Run(1);
    EXPECT_NEAR(node->localPosition.x, 100, 1e-3);
    EXPECT_NEAR(node->localPosition.y, 50, 1e-3);
    EXPECT_NEAR(node->localEulerAngles.z, 90, 1e-3);
    Run(0.5f);

    node->localPosition = {};
    PathTween* curve = DOLocalPath(node, {{100, 100, 0}, {200, 0, 0}}, 1, PathType::CatmullRom);
    curve->SetEase(Ease::Linear);
    Run(0.25f);
    // The curve is symmetric about its middle point, so half of its length lies at (100, 100). The
    // check allows 2 units of error.
    Vector3 mid = curve->PointAt(0.5f);
    EXPECT_NEAR(mid.x, 100, 2) << "through the middle point";
    EXPECT_NEAR(mid.y, 100, 2);
    Run(0.75f);
    EXPECT_NEAR(node->localPosition.x, 200, 1e-3);
}

TEST_F(TweenTest, ControlsPauseRestartRewindAndComplete) {
    // Without SetAutoKill(false) the tween would be killed when it first finishes, and the later
    // Restart, Rewind, Complete and Goto would have nothing to act on.
    Tween* t = FloatTo(10, 1)->SetEase(Ease::Linear)->SetAutoKill(false);
    Run(0.5f);
    t->Pause();
    Run(0.5f);
    EXPECT_NEAR(value, 5, 1e-4);
    t->Play();
    Run(0.5f);
    EXPECT_FLOAT_EQ(value, 10);
    EXPECT_TRUE(t->IsComplete());
    EXPECT_TRUE(t->IsActive()) << "auto-kill is off";
    // Restart, Complete and Goto change value at once, without a step. Restart also plays on,
    // whereas Rewind goes back to the start and stays paused.
    t->Restart();
    EXPECT_FLOAT_EQ(value, 0);
    Run(0.25f);
    EXPECT_NEAR(value, 2.5, 1e-4);
    t->Rewind();
    Run(0.25f);
    EXPECT_FLOAT_EQ(value, 0) << "rewound tweens wait";
    t->Complete();
    EXPECT_FLOAT_EQ(value, 10);
    t->Goto(0.5f);
    EXPECT_NEAR(value, 5, 1e-4);
}

TEST_F(TweenTest, UiNodesMoveThroughTheirRectangles) {
    Node* parent = Node::Create("parent");
    parent->AddComponent<RectTransform>()->sizeDelta = {200, 200};
    Node* child = Node::Create("child", parent);
    auto* rect = child->AddComponent<RectTransform>();
    // The parent is 200 wide, so its corner lies 100 from its centre. Moving the child to local
    // (0, 0) therefore takes anchoredPosition from 0 to 100 on both axes, while the delayed tween
    // later brings y back to 50.
    rect->anchorMin = rect->anchorMax = {0, 0};  // pivot starts at (-100, -100) from the parent's
    DOLocalMove(child, {0, 0, 0}, 1)->SetEase(Ease::Linear);
    DOAnchorPosY(rect, 50, 1)->SetEase(Ease::Linear)->SetDelay(1);
    Run(0.5f);
    EXPECT_NEAR(rect->anchoredPosition.x, 50, 1e-3);
    Run(1.5f);
    EXPECT_NEAR(rect->anchoredPosition.x, 100, 1e-3);
    EXPECT_NEAR(rect->anchoredPosition.y, 50, 1e-3) << "the second tween starts from 100";
}

}  // namespace
}  // namespace engine
