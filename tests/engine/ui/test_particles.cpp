/*
 * Runs one particle system at a time on a small fixed screen and checks its count, positions,
 * colours, texture cells and final pixels. The Particles helper builds the scene from JSON fields
 * with a fixed seed, moves time on in exact steps and hands out the mesh, in which each particle
 * is four consecutive vertices. The expected counts are rate times time, less what the maximum,
 * the delay or the lifetime takes away. Device settings are shared beyond one helper, so its
 * destructor puts them back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/SceneLoader.h"
#include "engine/io/Device.h"
#include "engine/render/ScreenRenderer.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// A power of two, so sums of steps are exact in floating point: 0.25 s is exactly 8 frames, which
// the burst and delay tests depend on.
constexpr float kDt = 1.0f / 32;

// A 200 × 200 screen with one particle system at its centre, configured by template fields.
class Particles {
public:
    // fields is pasted into the JSON object after the seed settings, so it must be a bare list of
    // members without braces. The fixed seed makes runs repeatable, and a reference resolution
    // equal to the screen keeps one canvas unit at one pixel. A field the system refuses throws
    // from here.
    explicit Particles(const std::string& fields) {
        Device::Overrides o;
        o.screenWidth = 200;
        o.screenHeight = 200;
        Device::Configure(o);
        std::string base = R"("useAutoRandomSeed": false, "randomSeed": 7)";
        SceneLoader::BuildNode(nlohmann::json::parse(R"({"name": "Root", "rect": {},
          "components": [{"type": "Canvas"}, {"type": "CanvasScaler", "fields": {"referenceResolution": [200, 200]}}],
          "children": [{"name": "Fx", "rect": {"sizeDelta": [10, 10]},
            "components": [{"type": "ParticleSystem", "fields": {)" + base +
                                                     (fields.empty() ? "" : ", " + fields) + "}}]}]}"),
                               nullptr, engine, "test");
        // Owned by the node, and so valid for as long as the engine member lives.
        ps = engine.Find("Root/Fx")->GetComponent<ParticleSystem>();
    }
    ~Particles() { Device::Configure({}); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(kDt);
    }
    // Builds into a fresh helper, so the result holds this system's vertices alone. Corner 0 is
    // the lower left and corner 2 the upper right.
    std::vector<UIVertex> Mesh() {
        VertexHelper vh;
        ps->BuildMesh(vh);
        return vh.vertices;
    }
    Engine engine;
    ParticleSystem* ps = nullptr;
};

TEST(ParticleSystem, CountFollowsRateTimesTimeUpToTheMaximumAndRepeats) {
    Particles a(R"("rateOverTime": 100, "startLifetime": 10, "maxParticles": 50)");
    for (int frame = 1; frame <= 24; ++frame) {
        a.Frames(1);
        // A frame is worth 3.125 particles, and the fraction carries over: 3 after one frame, 6
        // after two, 9 after three, 12 after four. Frame 16 reaches 50, and the maximum holds from
        // there. A lifetime of 10 s means none die meanwhile.
        EXPECT_EQ(a.ps->GetParticleCount(), std::min(50, static_cast<int>(100 * frame * kDt))) << frame;
    }
    // The same fields and seed stepped again must give the same particles in the same order.
    Particles b(R"("rateOverTime": 100, "startLifetime": 10, "maxParticles": 50)");
    b.Frames(24);
    auto ma = a.Mesh(), mb = b.Mesh();
    ASSERT_EQ(ma.size(), mb.size());
    for (size_t i = 0; i < ma.size(); ++i) EXPECT_EQ(ma[i].position, mb[i].position) << i;
}

TEST(ParticleSystem, BurstsRepeatEveryLoopAndAOneShotEnds) {
    // A burst is a time and a count, optionally followed by a number of repeats and their
    // interval. The second one gives 2 at 0.25 s and 2 at 0.375 s, the first 5 at 0.5 s, so a pass
    // of one second makes 9.
    Particles loop(R"("duration": 1, "rateOverTime": 0, "bursts": [[0.5, 5], [0.25, 2, 2, 0.125]], "startLifetime": 10)");
    loop.Frames(8);
    EXPECT_EQ(loop.ps->GetParticleCount(), 0) << "0.25 s is the end of frame 8, not inside it";
    loop.Frames(1);
    EXPECT_EQ(loop.ps->GetParticleCount(), 2);
    loop.Frames(8);
    EXPECT_EQ(loop.ps->GetParticleCount(), 2 + 2 + 5);
    // This is frame 49, 1.53 s in, so the second pass has fired its bursts at 1.25, 1.375 and 1.5
    // s: 9 + 9 = 18.
    loop.Frames(32);
    EXPECT_EQ(loop.ps->GetParticleCount(), 18) << "the next pass bursts again";

    Particles once(R"("duration": 0.5, "looping": false, "rateOverTime": 64, "startLifetime": 0.25)");
    once.Frames(16);
    // The last quarter second's worth lives, less the two born 0.25 s ago (a particle ages by
    // the step it is born in).
    EXPECT_EQ(once.ps->GetParticleCount(), 14);
    // Emitting ends with the duration at 0.5 s, whereas playing goes on while particles live.
    EXPECT_FALSE(once.ps->IsEmitting());
    EXPECT_TRUE(once.ps->IsPlaying()) << "until the last particle dies";
    once.Frames(8);
    EXPECT_EQ(once.ps->GetParticleCount(), 0);
    EXPECT_FALSE(once.ps->IsPlaying());
}

TEST(ParticleSystem, PlayStopPauseClearAndStartDelay) {
    // One particle is born per frame and the delay lasts 16 frames, so the counts below can be
    // read as frames.
    Particles p(R"("rateOverTime": 32, "startLifetime": 10, "startDelay": 0.5)");
    p.Frames(16);
    EXPECT_EQ(p.ps->GetParticleCount(), 0) << "still waiting for its delay";
    p.Frames(16);
    EXPECT_EQ(p.ps->GetParticleCount(), 16);
    p.ps->Pause();
    p.Frames(8);
    EXPECT_EQ(p.ps->GetParticleCount(), 16);
    EXPECT_TRUE(p.ps->IsPaused());
    // After a pause, Play carries on and does not repeat the delay: 16 + 8 = 24. After Stop, the
    // later Play begins a new run, so 8 of its 24 frames emit.
    p.ps->Play();
    p.Frames(8);
    EXPECT_EQ(p.ps->GetParticleCount(), 24) << "resumed where it paused";
    p.ps->Stop();
    p.Frames(8);
    EXPECT_EQ(p.ps->GetParticleCount(), 24) << "stopped, nothing new, the living play out";
    EXPECT_FALSE(p.ps->IsPlaying());
    p.ps->Clear();
    EXPECT_EQ(p.ps->GetParticleCount(), 0);
    p.ps->Play();
    p.Frames(24);
    EXPECT_EQ(p.ps->GetParticleCount(), 8) << "a new run waits for its delay again";
}

TEST(ParticleSystem, ShapesPlaceAndAimTheirParticles) {
    // Where 50 particles are after a step: at their birth place when they do not move, or a
    // tenth of their speed along their direction when born at the centre.
    struct Case {
        const char* fields;
        float step;
        std::function<bool(Vector2)> inside;
    };
    // Box and line sizes are full extents about the centre, so 40 × 20 allows 20 and 10 to each
    // side. Cases that leave out startSpeed use its default, and the distance of 10 after 0.1 s
    // corresponds to 100 per second. The cone opens upwards: atan2(|x|, y) is the angle from
    // straight up, at most 20 degrees to either side.
    const Case cases[] = {
        {R"("shape": 3, "shapeBox": [40, 20], "startSpeed": 0)", 0.01f,
         [](Vector2 p) { return std::fabs(p.x) <= 20 && std::fabs(p.y) <= 10; }},
        {R"("shape": 4, "shapeLength": 60, "startSpeed": 0)", 0.01f,
         [](Vector2 p) { return std::fabs(p.x) <= 30 && p.y == 0; }},
        {R"("shape": 1, "shapeRadius": 30, "startSpeed": 0)", 0.01f,
         [](Vector2 p) { return std::hypot(p.x, p.y) <= 30.01f; }},
        {R"("shape": 1, "shapeRadius": 0)", 0.1f,
         [](Vector2 p) { return std::fabs(std::hypot(p.x, p.y) - 10) < 0.01f; }},
        {R"("shape": 2, "shapeAngle": 20)", 0.1f,
         [](Vector2 p) { return p.y > 0 && std::atan2(std::fabs(p.x), p.y) <= 20.01f * 3.14159f / 180; }},
        {R"("shape": 0)", 0.1f, [](Vector2 p) { return std::fabs(std::hypot(p.x, p.y) - 10) < 0.01f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        // All 50 are born at time 0. A size of 0 collapses each quad to a point, so any corner is
        // the particle's position.
        Particles p(std::string(c.fields) + R"(, "rateOverTime": 0, "bursts": [[0, 50]], "startSize": 0)");
        p.ps->Simulate(c.step);
        auto mesh = p.Mesh();
        ASSERT_EQ(mesh.size(), 200u);
        // Steps over four vertices at a time, testing one corner per particle.
        for (size_t i = 0; i < mesh.size(); i += 4)
            EXPECT_TRUE(c.inside(mesh[i].position)) << mesh[i].position.x << ", " << mesh[i].position.y;
    }
}

TEST(ParticleSystem, WorldSpaceParticlesStayBehindWhenTheNodeMoves) {
    for (int space : {0, 1}) {
        SCOPED_TRACE(space);
        Particles p(R"("shape": 0, "startSpeed": 0, "rateOverTime": 0, "bursts": [[0, 1]], "simulationSpace": )" +
                    std::to_string(space));
        p.Frames(1);
        // Moved after the particle's birth. The mesh is in the node's own space, so a particle
        // that stays behind in the world appears 30 to the left, and one that travels along stays
        // at 0.
        p.ps->GetRectTransform()->anchoredPosition = {30, 0};
        p.Frames(1);
        auto mesh = p.Mesh();
        ASSERT_EQ(mesh.size(), 4u);
        // The middle of two opposite corners, which does not depend on the particle's size.
        float centreX = (mesh[0].position.x + mesh[2].position.x) / 2;
        EXPECT_NEAR(centreX, space == 1 ? -30 : 0, 1e-3);
    }
}

TEST(ParticleSystem, ColourAndSizeFollowTheirLifetimeCurves) {
    Particles p(R"("shape": 0, "startSpeed": 0, "rateOverTime": 0, "bursts": [[0, 1]], "startLifetime": 1,
                   "startSize": 20, "sizeOverLifetime": [[0, 1], [1, 0]],
                   "startColor": [[1, 0, 0, 1], [1, 0, 0, 1]], "colorOverLifetime": [[0, 1, 1, 1, 1], [1, 1, 1, 1, 0]])");
    // 16 frames are 0.5 s, half of the one-second life: size 20 * 0.5 = 10, alpha 1 * 0.5.
    p.Frames(16);
    auto mesh = p.Mesh();
    ASSERT_EQ(mesh.size(), 4u);
    EXPECT_NEAR(mesh[2].position.x - mesh[0].position.x, 10, 0.01) << "half its size at half its life";
    EXPECT_NEAR(mesh[0].color.a, 0.5, 0.01);
    // The start colour is multiplied by the curve, not replaced: the curve is white, yet green
    // stays 0.
    EXPECT_EQ(mesh[0].color.r, 1);
    EXPECT_EQ(mesh[0].color.g, 0);
}

TEST(ParticleSystem, TextureSheetCellsFollowTheAgeLeftToRightTopToBottom) {
    Particles p(R"("shape": 0, "startSpeed": 0, "rateOverTime": 0, "bursts": [[0, 1]], "startLifetime": 1,
                   "textureSheetTilesX": 2, "textureSheetTilesY": 2)");
    struct Case {
        int frames;
        Vector2 uv;  // the lower-left corner of the cell shown
    };
    // Frames of 1/32 s: ages 0.125, 0.375, 0.625 and 0.875 show cells 0 to 3.
    const Case cases[] = {{4, {0, 0.5f}}, {8, {0.5f, 0.5f}}, {8, {0, 0}}, {8, {0.5f, 0}}};
    // One system runs through all cases, so each frame count adds to those before it and their
    // order matters.
    for (const Case& c : cases) {
        p.Frames(c.frames);
        auto mesh = p.Mesh();
        ASSERT_EQ(mesh.size(), 4u);
        EXPECT_EQ(mesh[0].uv, c.uv) << p.engine.time;
        EXPECT_EQ(mesh[2].uv, (c.uv + Vector2{0.5f, 0.5f}));
    }
}

TEST(ParticleSystem, PrewarmStartsFullAndBadFieldsAreRefused) {
    Particles p(R"("prewarm": true, "rateOverTime": 10, "startLifetime": 2, "duration": 5)");
    p.Frames(1);
    // Ten a second living two seconds level off at 20; the tolerance allows for births and deaths
    // at the edge of the step.
    EXPECT_NEAR(p.ps->GetParticleCount(), 20, 1);
    // A burst without a count, a colour of two numbers and a range of three are refused. The
    // destructor does not run for a constructor that throws, but p is still alive and resets the
    // device at the end.
    EXPECT_THROW(Particles(R"("bursts": [[0]])"), std::runtime_error);
    EXPECT_THROW(Particles(R"("startColor": [1, 0])"), std::runtime_error);
    EXPECT_THROW(Particles(R"("startSize": [1, 2, 3])"), std::runtime_error);
}

TEST(ParticleSystem, TwoScreenshotsOfTheSameFrameAreIdenticalAndNotBlank) {
    std::vector<uint8_t> shots[2];
    // Scene and renderer are built anew for each shot, so equal pixels come from the seed and not
    // from shared state.
    for (auto& shot : shots) {
        Particles p(R"("shape": 1, "shapeRadius": 40, "rateOverTime": 200, "startSize": 6, "startLifetime": 2,
                       "startSpeed": [20, 60], "startColor": [[1, 1, 0, 1], [0, 1, 1, 1]], "startRotation": [0, 90],
                       "gravity": [0, -50], "maxParticles": 300)");
        p.Frames(20);
        auto renderer = ScreenRenderer::CreateHeadless(200, 200);
        renderer->Render(p.engine);
        shot = renderer->Pixels();
    }
    EXPECT_EQ(shots[0], shots[1]);
    size_t lit = 0;
    // Counts pixels by their green byte, the second of four. Both start colours have full green,
    // so any mix of them does too.
    for (size_t i = 0; i < shots[0].size(); i += 4) lit += shots[0][i + 1] > 0;
    EXPECT_GT(lit, 500u);
}

}  // namespace
}  // namespace engine
