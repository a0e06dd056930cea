// What scrolling a virtualised list and drawing a screen cost: one scroll step of the demo's list
// with 100 entries against the same step with 1,000,000 (the pool of rows does not grow, so the
// two should cost the same), and a frame of the list screen at 720 × 1280 drawn by the OpenGL ES
// renderer, headless and in a window, against SDL's software renderer drawing the same meshes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/ScriptFunction.h"
#include "engine/io/Device.h"
#include "engine/render/GlesRenderer.h"
#include "engine/render/ScreenRenderer.h"
#include "engine/render/Window.h"
#include "engine/ui/Text.h"
#include "host/ui/UILayout.h"
#include "BenchGoal.h"
#include "DemoScreens.h"
#include "SoftwareBaseline.h"

namespace {

using bench::ListScreen;
using bench::Recorder;

constexpr double kScrollGoal = 1.1;
constexpr double kFrameGoal = 0.5;

std::map<int, int> nodesMade;

void ScrollStep(benchmark::State& state) {
    ListScreen list(static_cast<int>(state.range(0)));
    int before = list.content->GetNode()->GetChildCount();
    for (auto _ : state) list.ScrollStep();
    nodesMade[static_cast<int>(state.range(0))] = list.content->GetNode()->GetChildCount() - before;
}
BENCHMARK(ScrollStep)->Arg(100)->Arg(1000000)->Repetitions(9)->ReportAggregatesOnly(true);

// The scroll step alone, so that frame times can be told apart from the step's own cost.
void SoftwareFrame(benchmark::State& state) {
    ListScreen list(10000);
    bench::SoftwareBaseline renderer(720, 1280);
    renderer.Render(list.engine);  // first uploads outside the timing, as for the others
    for (auto _ : state) {
        list.ScrollStep();
        renderer.Render(list.engine);
    }
}
BENCHMARK(SoftwareFrame)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

int drawCalls = 0;

// The frame counts only once its pixels exist, not when the commands are queued.
void GlesFrame(benchmark::State& state) {
    ListScreen list(10000);
    auto renderer = engine::ScreenRenderer::CreateHeadless(720, 1280);
    static bool told = false;
    if (!told) {
        told = true;
        std::printf("headless: %s\n",
                    dynamic_cast<engine::GlesRenderer&>(*renderer).Description().c_str());
    }
    // Shaders compile and textures upload in the first frame; the timing is of the frames after.
    renderer->Render(list.engine);
    renderer->Finish();
    for (auto _ : state) {
        list.ScrollStep();
        renderer->Render(list.engine);
        renderer->Finish();
    }
    drawCalls = renderer->DrawCalls();
}
BENCHMARK(GlesFrame)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// The same frame through a window (SDL's offscreen display when there is no screen): drawn
// off screen as headless, then copied to the window and swapped.
void WindowFrame(benchmark::State& state) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ListScreen list(10000);
    engine::Window window(list.engine, 720, 1280, "bench");
    static bool told = false;
    if (!told) {
        told = true;
        std::printf("window: %s\n",
                    dynamic_cast<engine::GlesRenderer&>(window.Renderer()).Description().c_str());
    }
    list.ScrollStep();
    window.Renderer().Finish();
    for (auto _ : state) {
        list.ScrollStep();
        window.Renderer().Finish();
    }
}
BENCHMARK(WindowFrame)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    // Repetitions of the two list sizes interleave, so that a busy spell of the machine or a
    // warming cache weighs on both sides of the ratio alike.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();
    auto& ns = recorder.nanoseconds;
    if (ns.count("ScrollStep/100") && ns.count("ScrollStep/1000000")) {
        bench::ReportGoal("scroll step, 1,000,000 entries vs 100",
                          bench::Figure(ns["ScrollStep/1000000"] / 1e3, "us"),
                          bench::Figure(ns["ScrollStep/100"] / 1e3, "us"),
                          ns["ScrollStep/1000000"] / ns["ScrollStep/100"], bench::Wants::AtMost,
                          kScrollGoal);
        std::printf("nodes created or destroyed while scrolling: %d and %d\n", nodesMade[100],
                    nodesMade[1000000]);
    }
    if (ns.count("SoftwareFrame/") && ns.count("GlesFrame/")) {
        double soft = ns["SoftwareFrame/"] / 1e6, gles = ns["GlesFrame/"] / 1e6;
        bench::ReportGoal("list screen frame at 720x1280, OpenGL ES vs SDL software",
                          bench::Figure(gles, "ms"), bench::Figure(soft, "ms"), gles / soft,
                          bench::Wants::AtMost, kFrameGoal);
        std::printf("%d draw calls per frame\n", drawCalls);
        if (ns.count("WindowFrame/")) {
            double window = ns["WindowFrame/"] / 1e6;
            bench::ReportGoal("list screen frame, window vs headless", bench::Figure(window, "ms"),
                              bench::Figure(gles, "ms"), window / gles, bench::Wants::AtMost, 1.0);
        }
    }
    return 0;
}
