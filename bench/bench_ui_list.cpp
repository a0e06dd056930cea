// What scrolling a virtualised list and drawing a screen cost: one scroll step of the demo's list
// with 100 entries against the same step with 1,000,000 (the pool of rows does not grow, so the
// two should cost the same), and a frame of the list screen at 720 × 1280 drawn by the OpenGL ES
// renderer, headless and in a window, against SDL's software renderer drawing the same meshes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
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

// The same frames through a window (SDL's offscreen display when there is no screen) against
// headless ones, in interleaved rounds of the same number of frames, the order swapping every
// round; each side keeps its fastest round. A busy spell of the shared machine then weighs on
// both alike, and a side's best round is its own cost with the least interference. Each path
// draws its own copy of the screen, so that a window's frame (drawn as its engine steps) and a
// headless one never share a frame; both are warmed by a whole scroll sweep first, so that
// neither pays for the driver's first sight of a state inside the timing.
constexpr int kRounds = 31, kFramesPerRound = 10, kWarmFrames = 300;
struct RoundTimes {
    std::vector<double> window, headless;  // ms a frame, one per round
    std::vector<double> windowCpu, headlessCpu;  // the main thread's processor ms a frame
    int windowDrawCalls = 0, headlessDrawCalls = 0;
} rounds;

void WindowVsHeadless(benchmark::State& state) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ListScreen headlessList(10000), windowList(10000);
    auto headless = engine::ScreenRenderer::CreateHeadless(720, 1280);
    engine::Window window(windowList.engine, 720, 1280, "bench");
    auto& headlessGles = dynamic_cast<engine::GlesRenderer&>(*headless);
    auto& windowGles = dynamic_cast<engine::GlesRenderer&>(window.Renderer());
    std::printf("window: %s\n", windowGles.Description().c_str());
    auto headlessFrame = [&] {
        headlessList.ScrollStep();
        headless->Render(headlessList.engine);
        headless->Finish();
    };
    auto windowFrame = [&] {
        windowList.ScrollStep();
        window.Renderer().Finish();
    };
    // The switch between the two contexts stays outside the timing.
    // The main thread's own processor time is kept too: where the two paths differ in it,
    // the difference is the host's work, not the rasteriser's threads meeting a busy machine.
    auto round = [](engine::GlesRenderer& gles, auto&& frame, int frames,
                    std::vector<double>* cpu = nullptr) {
        gles.Context().MakeCurrent();
        auto threadMs = [] {
            timespec t{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
        };
        double cpuStart = threadMs();
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) frame();
        std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        if (cpu) cpu->push_back((threadMs() - cpuStart) / frames);
        return took.count() / frames;
    };
    round(headlessGles, headlessFrame, kWarmFrames);
    round(windowGles, windowFrame, kWarmFrames);
    for (auto _ : state) {
        for (int r = 0; r < kRounds; ++r) {
            if (r % 2 == 0) {
                rounds.headless.push_back(
                    round(headlessGles, headlessFrame, kFramesPerRound, &rounds.headlessCpu));
                rounds.window.push_back(
                    round(windowGles, windowFrame, kFramesPerRound, &rounds.windowCpu));
            } else {
                rounds.window.push_back(
                    round(windowGles, windowFrame, kFramesPerRound, &rounds.windowCpu));
                rounds.headless.push_back(
                    round(headlessGles, headlessFrame, kFramesPerRound, &rounds.headlessCpu));
            }
        }
    }
    rounds.headlessDrawCalls = headless->DrawCalls();
    rounds.windowDrawCalls = window.Renderer().DrawCalls();
}
BENCHMARK(WindowVsHeadless)->Iterations(1)->Unit(benchmark::kMillisecond);

double Best(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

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
    }
    if (!rounds.window.empty() && rounds.window.size() == rounds.headless.size()) {
        double window = Best(rounds.window), headless = Best(rounds.headless);
        std::printf("window vs headless, best of %zu rounds of %d frames: %.2f ms and %.2f ms a "
                    "frame (medians %.2f ms and %.2f ms); %d and %d draw calls per frame\n",
                    rounds.window.size(), kFramesPerRound, window, headless,
                    Median(rounds.window), Median(rounds.headless), rounds.windowDrawCalls,
                    rounds.headlessDrawCalls);
        std::printf("main thread's processor time a frame, best rounds: window %.3f ms, "
                    "headless %.3f ms\n",
                    Best(rounds.windowCpu), Best(rounds.headlessCpu));
        bench::ReportGoal("list screen frame, window vs headless", bench::Figure(window, "ms"),
                          bench::Figure(headless, "ms"), window / headless, bench::Wants::AtMost,
                          1.0);
        // Rounds next to each other in time met the same load: their ratios, paired.
        std::vector<double> paired;
        for (size_t r = 0; r < rounds.window.size(); ++r)
            paired.push_back(rounds.window[r] / rounds.headless[r]);
        bench::ReportRatio("list screen frame, window vs headless, median of paired rounds",
                           bench::Figure(Median(rounds.window), "ms"),
                           bench::Figure(Median(rounds.headless), "ms"), Median(paired));
    }
    return 0;
}
