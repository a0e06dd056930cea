/*
 * Checks tweens that move a node along a path: length and points, closing the loop, the direction
 * the node faces, locked axes and the same features from Lua. A path begins at the node's own
 * position when the tween starts, so tests put the node in place first, set the options next and
 * only then step the engine. Points are asked for by fraction of the path's length, which makes
 * the expected values simple to work out.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/lua/LuaBinder.h"
#include "engine/lua/LuaFunction.h"
#include "engine/lua/LuaState.h"
#include "engine/lua/LuaTestSupport.h"
#include "engine/tween/Shortcuts.h"
#include "engine/tween/TweenManager.h"

namespace engine {
namespace {

// The vector must not be zero, since its length is divided by. The callers pass differences
// between distinct points.
Vector3 Unit(Vector3 v) {
    float n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return v * (1 / n);
}

void ExpectNear(Vector3 a, Vector3 b, float eps, const char* what) {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}

// The engine is declared before the node because the node is created under it.
struct PathTest : ::testing::Test {
    Engine engine;
    Node* node = Node::Create("mover", nullptr, &engine);
    // The small allowance keeps a rounding error in the summed time from adding a step. Run(1)
    // makes exactly eight steps of 0.125 s.
    void Run(float seconds, float dt = 0.125f) {
        for (float t = 0; t < seconds - 1e-4f; t += dt) engine.Step(dt);
    }
    // A path of the node from the origin, started so its points can be read.
    PathTween* Started(std::vector<Vector3> points, PathType type, bool closed,
                       PathMode mode = PathMode::Full3D) {
        node->localPosition = {};
        PathTween* p = DOLocalPath(node, std::move(points), 1, type, mode);
        p->SetOptions(closed)->SetEase(Ease::Linear);
        // A step of zero time starts the tween, fixing its first point and options, without moving
        // the node along the path.
        engine.Step(0);
        return p;
    }
    // Three corners only: the fourth is the origin, where the node stands when the path starts.
    const std::vector<Vector3> square{{100, 0, 0}, {100, 100, 0}, {0, 100, 0}};
};

TEST_F(PathTest, ClosedPathsReturnToTheirStart) {
    struct Case {
        const char* name;
        bool closed;
        float length;
        float at;
        Vector3 point;
    };
    // Open, the path has three edges of 100, and closing it adds the edge home. At 0.875 of 400
    // the distance is 350, half way down that last edge, at (0, 50).
    const Case cases[] = {
        {"open: ends at the last point", false, 300, 1, {0, 100, 0}},
        {"closed: the way back is part of the length", true, 400, 0.875f, {0, 50, 0}},
        {"closed: ends where it began", true, 400, 1, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathTween* p = Started(square, PathType::Linear, c.closed);
        EXPECT_NEAR(p->Length(), c.length, 1e-3);
        ExpectNear(p->PointAt(c.at), c.point, 1e-3f, "point");
        // Each case starts a new tween on the same node, so the old one is stopped first and
        // cannot go on moving it.
        p->Kill();
    }
    Started(square, PathType::Linear, true);
    Run(1);
    ExpectNear(node->localPosition, {0, 0, 0}, 1e-3f, "the node is back home");
}

// Across the seam a closed curve's tangent is the same on both sides, and it is the
// Catmull-Rom tangent at the start: half the way from the last point to the first one after it.
TEST_F(PathTest, AClosedCurveIsSmoothAtItsSeam) {
    PathTween* p = Started(square, PathType::CatmullRom, true);
    const float e = 1e-3f;
    // Directions are taken from two points a thousandth of the path apart, close enough to stand
    // for the tangent within the 0.01 allowed.
    Vector3 leaving = Unit(p->PointAt(e) - p->PointAt(0));
    Vector3 arriving = Unit(p->PointAt(1) - p->PointAt(1 - e));
    // The neighbours of the start are (0, 100) before it and (100, 0) after it, so the tangent
    // points along (100, -100), or about (0.71, -0.71) at unit length.
    Vector3 expected = Unit(Vector3{100, 0, 0} - Vector3{0, 100, 0});
    ExpectNear(leaving, expected, 0.01f, "leaving the start");
    ExpectNear(arriving, expected, 0.01f, "arriving back");
    for (float f : {0.25f, 0.5f, 0.75f}) {
        SCOPED_TRACE(f);
        Vector3 d = p->PointAt(f) - Vector3{50, 50, 0};
        // The corners are about 70.7 from the centre. The curve bulges between them, so equal
        // fractions of its length need not hit them exactly, and 12 units are allowed.
        EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y), 50 * std::sqrt(2.0f), 12)
            << "a rounded square around the centre";
    }
    ExpectNear(p->PointAt(1), {0, 0, 0}, 1e-3f, "the loop closes");
    EXPECT_GT(p->Length(), 400) << "a curve through the corners is longer than their chords";
    p->Kill();

    node->localPosition = {};
    // With one sample a segment the curve's bulge is not seen, and four chords of 100 give 400.
    // The resolution is set before the step that starts the tween.
    PathTween* coarse = DOLocalPath(node, square, 1, PathType::CatmullRom);
    coarse->SetOptions(true)->SetResolution(1);
    engine.Step(0);
    EXPECT_FLOAT_EQ(coarse->Length(), 400) << "one sample a segment measures the chords";
}

TEST_F(PathTest, ModesTurnTheForwardAxisTowardsTheDirection) {
    struct Case {
        const char* name;
        PathMode mode;
        Vector3 direction, forward, angles;
        Vector3 axis;     // the local axis that must end up along `faces`
        Vector3 faces;
    };
    const float h = std::sqrt(0.5f);
    // Angles come out from 0 up to 360. Top-down turns +y, which already stands at 90°, towards
    // (1, 1) at 45°, so the turn is -45, given as 315, and the 5 in z plays no part. Side-scroller
    // starts from +x, so the same kind of direction needs no offset.
    const Case cases[] = {
        {"3D: a turn to the right about y", PathMode::Full3D, {1, 0, 0}, {0, 0, 1}, {0, 90, 0},
         {0, 0, 1}, {1, 0, 0}},
        {"3D: pitched down", PathMode::Full3D, {0, -1, 1}, {0, 0, 1}, {45, 0, 0}, {0, 0, 1},
         {0, -h, h}},
        {"ignore is 3D", PathMode::Ignore, {1, 0, 0}, {0, 0, 1}, {0, 90, 0}, {0, 0, 1}, {1, 0, 0}},
        {"3D with +x as the forward axis", PathMode::Full3D, {0, 0, 1}, {1, 0, 0}, {0, 270, 0},
         {1, 0, 0}, {0, 0, 1}},
        {"top-down: +y along the way", PathMode::TopDown2D, {1, 1, 5}, {0, 0, 1}, {0, 0, 315},
         {0, 1, 0}, {h, h, 0}},
        {"side-scroller: +x along the way", PathMode::Sidescroller2D, {-1, 0, 0}, {0, 0, 1},
         {0, 0, 180}, {1, 0, 0}, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vector3 a = PathTween::LookAngles(c.direction, c.mode, c.forward);
        ExpectNear(a, c.angles, 1e-3f, "angles");
        ExpectNear(EulerToQuaternion(a) * c.axis, c.faces, 1e-4f, "axis");
        // Full 3D must not roll the node over. The limit is just under the steepest case here:
        // pitched by 45°, the up axis keeps a y of about 0.707.
        if (c.mode == PathMode::Full3D)
            EXPECT_GT((EulerToQuaternion(a) * Vector3{0, 1, 0}).y, 0.7f) << "up stays up";
    }
    // Looking straight up runs along the up axis itself, where a turn about y has no single
    // answer. So the rotated forward axis is checked and not the angles.
    Vector3 up = PathTween::LookAngles({0, 1, 0}, PathMode::Full3D);
    ExpectNear(EulerToQuaternion(up) * Vector3{0, 0, 1}, {0, 1, 0}, 1e-4f, "straight up");
}

TEST_F(PathTest, LookingAheadAPointOrANodeAndLockingAxes) {
    // On a closed square, 5% before the end, 10% ahead lies past the start.
    PathTween* p = Started(square, PathType::Linear, true, PathMode::Sidescroller2D);
    LookAlongPath(p, node, 0.1f);
    // Goto places and turns the node at once, with no engine step. At 0.95 of 400 the node is 20
    // short of home, and looking 40 ahead wraps round to 20 along the first edge.
    p->Goto(0.95f);
    EXPECT_NEAR(node->localEulerAngles.z, 315, 1e-2) << "towards (20, 0) from (0, 20)";
    p->Goto(1);
    EXPECT_NEAR(node->localEulerAngles.z, 0, 1e-2) << "home again, facing the first edge";
    p->Kill();

    Node* other = Node::Create("other", nullptr, &engine);
    other->localPosition = {50, -50, 0};
    struct Case {
        const char* name;
        bool atNode;
        float at, angle;
    };
    // The path runs from (0, 0) to (100, 0) with the point at (50, 50), so the angle grows from 45
    // through 90 to 135 as the node passes beneath it. The other node sits at (50, -50), straight
    // below the middle, which gives 270.
    const Case cases[] = {
        {"a point, from the start", false, 0, 45},
        {"a point, from the middle", false, 0.5f, 90},
        {"a point, from the end", false, 1, 135},
        {"a node, from the middle", true, 0.5f, 270},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathTween* q = Started({{100, 0, 0}}, PathType::Linear, false, PathMode::Sidescroller2D);
        c.atNode ? LookAtNode(q, node, other) : LookAtPoint(q, node, {50, 50, 0});
        q->Goto(c.at);
        EXPECT_NEAR(node->localEulerAngles.z, c.angle, 1e-3);
        q->Kill();
    }

    node->localPosition = {};
    // The starting angle is not zero, so that a locked turn can be told from one that was reset.
    node->localEulerAngles = {10, 0, 0};
    PathTween* locked = DOLocalPath(node, {{0, -100, 100}}, 1, PathType::Linear, PathMode::Full3D);
    // The first constraint locks position and the second rotation. Half way the path is at (0,
    // -50, 50), but z keeps its starting 0 while y follows.
    locked->SetOptions(false, AxisZ, AxisX)->SetEase(Ease::Linear);
    LookAlongPath(locked, node, 0.1f);
    Run(0.5f);
    EXPECT_NEAR(node->localPosition.y, -50, 1e-3);
    EXPECT_EQ(node->localPosition.z, 0) << "z is locked";
    EXPECT_NEAR(node->localEulerAngles.x, 10, 1e-3) << "the turn about x is locked";
}

TEST_F(PathTest, ScriptsCloseAPathAndChooseItsMode) {
    luatest::MemorySource source;
    // The state keeps a pointer to the source, so the source is declared first and outlives it.
    lua::LuaState state{&source};
    state.Bind();
    lua::PushObject(state.L(), node);
    lua_setglobal(state.L(), "box");
    state.DoString(R"(
        local points = {Vector3.New(100, 0, 0), Vector3.New(100, 100, 0)}
        path = box:DOLocalPath(points, 1, engine.PathType.Linear, engine.PathMode.TopDown2D)
            :SetOptions(true, engine.AxisConstraint.None):SetLookAt(0.01):SetEase(engine.Ease.Linear)
    )", "t.lua");
    // A quarter of the path is about 85 units, still on the first edge. Looking 0.01 ahead adds
    // about 3.4, so the view does not yet turn the corner at 100.
    Run(0.25f);
    // Wraps the expression in a global Lua function and calls it for a number. Each use replaces
    // the function of the last one.
    auto eval = [&](const char* expression) {
        state.DoString(std::string("function __eval() return ") + expression + " end", "e.lua");
        return state.GetFunction("__eval")->Invoke<double>();
    };
    // Two edges of 100 and the diagonal home, about 341.4 in all.
    EXPECT_NEAR(eval("path:PathLength()"), 200 + 100 * std::sqrt(2.0), 1e-2);
    EXPECT_NEAR(eval("path:PathGetPoint(1).x"), 0, 1e-3);
    EXPECT_NEAR(node->localEulerAngles.z, 270, 1e-2) << "+y faces +x on the first edge";
    Run(0.75f);
    ExpectNear(node->localPosition, {0, 0, 0}, 1e-3f, "closed: back at the start");
    state.DoString(R"(
        box.localPosition = Vector3.New(0, 0, 0)
        other = box:DOLocalPath({Vector3.New(0, 100, 0)}, 1):SetLookAt(Vector3.New(100, 0, 0))
        fine = box:DOLocalPath({Vector3.New(0, 100, 0)}, 1, engine.PathType.CatmullRom,
                               engine.PathMode.Full3D, 4)
    )", "t.lua");
    // One step is enough: near the y axis, looking at (100, 0, 0) already needs a positive turn
    // about y.
    Run(0.125f);
    EXPECT_GT(node->localEulerAngles.y, 0) << "3D by default: turned about y towards +x";
}

}  // namespace
}  // namespace engine
