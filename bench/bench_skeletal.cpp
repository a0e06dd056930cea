// What skeletons and particles cost a frame on one core: posing 50 skeletons of 30 bones with
// weighted meshes and building their meshes, and simulating and meshing 5,000 live particles,
// each against the floor of handing the renderer the same number of precomputed vertices.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/SceneLoader.h"
#include "engine/io/Device.h"
#include "engine/render/ScreenRenderer.h"
#include "engine/skeletal/SkeletonGraphic.h"
#include "engine/skeletal/SkeletonJson.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/RectTransform.h"

namespace {

// The headings printed by main spell out 50, 30 and 5,000, and the particle JSON in ParticleFrame
// carries its own 5000, so a change to these three counts has to be repeated there.
constexpr int kSkeletons = 50;
constexpr int kBones = 30;
constexpr int kParticles = 5000;
constexpr double kSkeletonGoalMs = 4;
constexpr double kParticleGoalMs = 2;

using json = nlohmann::json;

// A chain of 30 bones, each with a slot showing an eight-vertex mesh weighted between the bone
// and its parent, and an animation turning every bone along a Bézier curve.
std::shared_ptr<engine::skeletal::SkeletonData> ThirtyBones() {
    // A null json value becomes an array at its first push_back or numeric index and an object at
    // its first string key, so the sections below need no declaring.
    json j;
    j["bones"].push_back({{"name", "b0"}, {"length", 20}});
    // b0 has no parent and is the root; the others name the bone added just before them, so a
    // parent stands ahead of its child in the list.
    for (int i = 1; i < kBones; ++i)
        j["bones"].push_back({{"name", "b" + std::to_string(i)}, {"parent", "b" + std::to_string(i - 1)},
                              {"x", 20}, {"rotation", 3}, {"length", 20}});
    json rotate;
    for (int i = 0; i < kBones; ++i) {
        std::string b = "b" + std::to_string(i), s = "s" + std::to_string(i);
        // The root has no parent to share its mesh with, so both of its weights name bone 0; 0.3
        // and 0.7 still add up to 1.
        int parent = i > 0 ? i - 1 : 0;
        j["slots"].push_back({{"name", s}, {"bone", b}, {"attachment", "m"}});
        json vertices = json::array();
        for (int v = 0; v < 8; ++v) {
            // The integer division pairs the vertices into four columns of two: v = 5 gives x = 2
            // * 6 = 12 and, being odd, y = 6.
            float x = static_cast<float>(v / 2) * 6.0f, y = v % 2 ? 6.0f : -6.0f;
            // A vertex is nine numbers: the count of bones, then index, x, y and weight for the
            // parent and for the bone itself. The parent's x is 20 larger because the bone sits 20
            // along it.
            vertices.insert(vertices.end(), {2, parent, x + 20, y, 0.3, i, x, y, 0.7});
        }
        j["skins"][0]["name"] = "default";
        // Eight uv pairs match the eight vertices, and six triangles make 18 indices.
        // SkeletonFloor multiplies the same 8 and 18 by kBones, so a different mesh shape has to
        // be changed there too.
        j["skins"][0]["attachments"][s]["m"] = {
            {"type", "mesh"}, {"path", "r"},
            {"uvs", {0, 0, 0, 1, 0.33, 0, 0.33, 1, 0.66, 0, 0.66, 1, 1, 0, 1, 1}},
            {"triangles", {0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4, 4, 5, 7, 4, 7, 6}},
            {"vertices", vertices}};
        // The last key returns to the value of the first, so the wave ends in the pose it began
        // with. The peak at half a second grows along the chain, from 10 for b0 to 39 for b29.
        j["animations"]["wave"]["bones"][b]["rotate"] = {
            {{"time", 0}, {"value", 0}, {"curve", {0.25, 0, 0.75, 1}}},
            {{"time", 0.5}, {"value", 10 + i}, {"curve", {0.25, 0, 0.75, 1}}},
            {{"time", 1}, {"value", 0}}};
    }
    auto atlas = engine::skeletal::Atlas::Parse(
        R"({"texture": "t.png", "size": [16, 16], "regions": [{"name": "r", "rect": [0, 0, 16, 16]}]})", "bench");
    auto data = engine::skeletal::SkeletonJson::Read(j.dump(), "bench.skel.json", atlas);
    // Four bytes for each of 16 x 16 pixels, 1,024 in all and all 255; the size agrees with the
    // one the atlas text gives.
    data->texture = std::make_shared<engine::Texture2D>(16, 16, std::vector<uint8_t>(16 * 16 * 4, 255));
    return data;
}

// The engine member exists before the constructor body runs, and the device size is set before the
// root is built, so it is in place when the Canvas and CanvasScaler are created.
struct Screen {
    Screen() {
        engine::Device::Overrides o;
        o.screenWidth = 720;
        o.screenHeight = 1280;
        engine::Device::Configure(o);
        root = engine::SceneLoader::BuildNode(
            json::parse(R"({"name": "UIRoot", "rect": {}, "components": [{"type": "Canvas"}, {"type": "CanvasScaler"}]})"),
            nullptr, engine, "bench");
    }
    engine::Engine engine;
    engine::Node* root;
};

// Fifty skeletons spread over the screen, each at its own point of the animation.
struct Crowd {
    Crowd() {
        for (int i = 0; i < kSkeletons; ++i) {
            engine::Node* n = engine::Node::Create("s" + std::to_string(i), screen.root);
            n->AddComponent<engine::RectTransform>()->anchoredPosition = {
                // Five columns 140 apart and ten rows 120 apart: i = 7 is column 2 of row 1, at x
                // = 280 - 280 = 0 and y = 120 - 560 = -440.
                static_cast<float>(i % 5) * 140 - 280, static_cast<float>(i / 5) * 120 - 560};
            auto* g = n->AddComponent<engine::skeletal::SkeletonGraphic>();
            g->startingAnimation = "wave";
            g->SetSkeletonData(data);
            // Offsets run from 0 to 0.98 s, less than the wave's one second, so no two skeletons
            // start at the same time in it.
            g->GetAnimationState()->Update(0.02f * i);
            graphics.push_back(g);
        }
    }
    // The order of the members matters: the screen, with its engine, is made before the skeleton
    // data and destroyed after it, and both are ready when the constructor body adds the nodes.
    Screen screen;
    std::shared_ptr<engine::skeletal::SkeletonData> data = ThirtyBones();
    std::vector<engine::skeletal::SkeletonGraphic*> graphics;
};

// One frame: pose every skeleton (the engine's update) and build the meshes a renderer draws.
void SkeletonFrame(benchmark::State& state) {
    Crowd crowd;
    Screen& screen = crowd.screen;
    auto& graphics = crowd.graphics;
    engine::VertexHelper vh;
    size_t vertices = 0;
    for (auto _ : state) {
        screen.engine.Step(1.0f / 60);
        // Reset so that the counter tells one frame's vertices and not a running total. With all
        // the meshes built whole that is 50 * 30 * 8 = 12,000, the number SkeletonFloor copies.
        vertices = 0;
        for (auto* g : graphics) {
            g->BuildMesh(vh);
            vertices += vh.vertices.size();
        }
        benchmark::DoNotOptimize(vertices);
    }
    state.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK(SkeletonFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same frame drawn by the headless OpenGL ES renderer at 720 × 1280, for reference: what it
// adds depends on the GPU (or the software rasteriser) more than on the skeletons.
void SkeletonFrameDrawn(benchmark::State& state) {
    Crowd crowd;
    std::unique_ptr<engine::ScreenRenderer> renderer;
    // Where no headless renderer can be made, the benchmark ends as an error rather than stopping
    // the program; Recorder then keeps no time for it and main leaves its line out.
    try {
        renderer = engine::ScreenRenderer::CreateHeadless(720, 1280);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    for (auto _ : state) {
        crowd.screen.engine.Step(1.0f / 60);
        renderer->Render(crowd.screen.engine);
        // Waiting for the renderer is part of the timing, so that a frame includes its drawing and
        // not just the handing over of commands.
        renderer->Finish();
    }
}
BENCHMARK(SkeletonFrameDrawn)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// The floor: the same vertex count copied from precomputed meshes.
void SkeletonFloor(benchmark::State& state) {
    // One skeleton's worth, 240 vertices and 540 indices, copied fifty times a frame. The values
    // don't matter, just the amount.
    std::vector<engine::UIVertex> mesh(kBones * 8);
    std::vector<int> indices(kBones * 18);
    engine::VertexHelper vh;
    for (auto _ : state)
        for (int i = 0; i < kSkeletons; ++i) {
            vh.Clear();
            vh.vertices.insert(vh.vertices.end(), mesh.begin(), mesh.end());
            vh.indices.insert(vh.indices.end(), indices.begin(), indices.end());
            benchmark::DoNotOptimize(vh.vertices.data());
        }
}
BENCHMARK(SkeletonFloor)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// 5,000 live particles: a system full to its maximum, simulated and meshed each frame.
void ParticleFrame(benchmark::State& state) {
    Screen screen;
    screen.engine.BeginBuild();
    engine::SceneLoader::BuildNode(json::parse(R"({"name": "Fx", "rect": {}, "components": [{"type": "ParticleSystem",
        "fields": {"maxParticles": 5000, "rateOverTime": 100000, "startLifetime": 1000, "shape": 1, "shapeRadius": 50,
                   "startSpeed": [10, 50], "startRotation": [0, 90], "gravity": [0, -10],
                   "colorOverLifetime": [[0, 1, 1, 1, 1], [1, 1, 1, 1, 0]], "sizeOverLifetime": [[0, 1], [1, 0.5]],
                   "useAutoRandomSeed": false, "randomSeed": 1}}]})"),
                                   screen.root, screen.engine, "bench");
    screen.engine.EndBuild();
    auto* ps = screen.root->Find("Fx")->GetComponent<engine::ParticleSystem>();
    // At 100,000 a second this step asks for 10,000 particles, twice the maximum, so the system is
    // full before the timing starts. The lifetime of 1000 keeps them from dying off during it.
    screen.engine.Step(0.1f);
    engine::VertexHelper vh;
    for (auto _ : state) {
        screen.engine.Step(1.0f / 60);
        ps->BuildMesh(vh);
        benchmark::DoNotOptimize(vh.vertices.data());
    }
    // Shows whether the system stayed full: anything below 5,000 means the frames timed did less
    // work than the report claims.
    state.counters["particles"] = ps->GetParticleCount();
}
BENCHMARK(ParticleFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The floor: moving 5,000 points and writing their quads, with nothing else.
void ParticleFloor(benchmark::State& state) {
    struct P {
        engine::Vector2 p, v;
    };
    std::vector<P> ps(kParticles, P{{0, 0}, {1, 2}});
    engine::VertexHelper vh;
    for (auto _ : state) {
        vh.Clear();
        for (P& p : ps) {
            // The same 60th of a second that ParticleFrame steps by, at a constant velocity.
            p.p = p.p + p.v * (1.0f / 60);
            vh.AddQuad({p.p.x, p.p.y, 4, 4}, {0, 0, 1, 1}, {});
        }
        benchmark::DoNotOptimize(vh.vertices.data());
    }
}
BENCHMARK(ParticleFloor)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Passes all results on to the console and keeps the medians for main. The key is the bare
// function name, without the repetition suffix. Times come in the unit the benchmark was
// registered with, so one added here needs kMillisecond for Report to be right.
class Recorder : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" && !run.error_occurred)
                ms[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> ms;
};

// A floor of zero prints a ratio of 0 instead of dividing by it.
void Report(const char* what, double ms, double floor, double goal) {
    std::printf("%s: %.3f ms a frame (goal < %.1f ms: %s); ratio to the floor of handing over the "
                "same vertices = %.1f\n",
                what, ms, goal, ms < goal ? "met" : "not met", floor > 0 ? ms / floor : 0);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();
    auto& ms = recorder.ms;
    // A filter on the command line or an error can leave a benchmark without a median. Looking
    // with count first matters, since operator[] would insert a time of 0 and report it as a goal
    // met.
    if (ms.count("SkeletonFrame") && ms.count("SkeletonFloor"))
        Report("50 skeletons of 30 bones with meshes, posed and meshed", ms["SkeletonFrame"], ms["SkeletonFloor"],
               kSkeletonGoalMs);
    if (ms.count("SkeletonFrameDrawn"))
        std::printf("the same frame drawn at 720x1280 by the headless renderer: %.3f ms\n",
                    ms["SkeletonFrameDrawn"]);
    if (ms.count("ParticleFrame") && ms.count("ParticleFloor"))
        Report("5,000 live particles, simulated and meshed", ms["ParticleFrame"], ms["ParticleFloor"], kParticleGoalMs);
    // A missed goal is printed but does not change the exit code.
    return 0;
}
