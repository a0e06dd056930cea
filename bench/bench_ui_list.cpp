// What scrolling a virtualised list and drawing a screen cost: one scroll step of the demo's list
// with 100 entries against the same step with 1,000,000 (the pool of rows does not grow, so the
// two should cost the same), and a frame of the list screen at 720 × 1280 drawn by the OpenGL ES
// renderer, headless and in a window, against SDL's software renderer drawing the same meshes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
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
#include "ChildOutput.h"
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
//
// The rounds run in several processes of their own, which alternately make the headless side
// and the window first. Within one process the two sides' costs differ by a few percent for the
// same work, and the order they were made in decides much of it: the side made second paid 3-13%
// more main-thread time submitting its frame, window or not (memory placement: there are no
// page faults), and the window's and the headless display each start their own pool of
// rasteriser threads. Always making the window second would charge it every time; over
// processes that treat both sides alike, it evens out.
// An even number, so that each side is made first as often as the other.
constexpr int kProcesses = 6, kRounds = 31, kFramesPerRound = 10, kWarmFrames = 300;
constexpr const char* kProcessFlag = "--window-vs-headless-process";

struct RoundTimes {
    std::vector<double> window, headless;  // ms a frame, one per round
    std::vector<double> windowCpu, headlessCpu;  // the main thread's processor ms a frame
    int windowDrawCalls = 0, headlessDrawCalls = 0;
};
std::vector<RoundTimes> processes;

// One process's share, printed on its standard output as lines the parent reads back.
int CompareInThisProcess(bool windowFirst) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // The side made first also gets its screen's memory first.
    std::unique_ptr<ListScreen> lists[2] = {std::make_unique<ListScreen>(10000),
                                            std::make_unique<ListScreen>(10000)};
    ListScreen& windowList = *lists[windowFirst ? 0 : 1];
    ListScreen& headlessList = *lists[windowFirst ? 1 : 0];
    std::unique_ptr<engine::ScreenRenderer> headless;
    std::unique_ptr<engine::Window> window;
    if (!windowFirst) headless = engine::ScreenRenderer::CreateHeadless(720, 1280);
    window = std::make_unique<engine::Window>(windowList.engine, 720, 1280, "bench");
    if (windowFirst) headless = engine::ScreenRenderer::CreateHeadless(720, 1280);
    auto& headlessGles = dynamic_cast<engine::GlesRenderer&>(*headless);
    auto& windowGles = dynamic_cast<engine::GlesRenderer&>(window->Renderer());
    std::printf("driver %s\n", windowGles.Description().c_str());
    auto headlessFrame = [&] {
        headlessList.ScrollStep();
        headless->Render(headlessList.engine);
        headless->Finish();
    };
    auto windowFrame = [&] {
        windowList.ScrollStep();
        window->Renderer().Finish();
    };
    // The switch between the two contexts stays outside the timing.
    // The main thread's own processor time is kept too: where the two paths differ in it,
    // the difference is the host's work, not the rasteriser's threads meeting a busy machine.
    auto round = [](engine::GlesRenderer& gles, auto&& frame, int frames, const char* side) {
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
        if (side)
            std::printf("round %s %.6f %.6f\n", side, took.count() / frames,
                        (threadMs() - cpuStart) / frames);
    };
    round(headlessGles, headlessFrame, kWarmFrames, nullptr);
    round(windowGles, windowFrame, kWarmFrames, nullptr);
    for (int r = 0; r < kRounds; ++r) {
        if (r % 2 == 0) {
            round(headlessGles, headlessFrame, kFramesPerRound, "H");
            round(windowGles, windowFrame, kFramesPerRound, "W");
        } else {
            round(windowGles, windowFrame, kFramesPerRound, "W");
            round(headlessGles, headlessFrame, kFramesPerRound, "H");
        }
    }
    std::printf("calls %d %d\n", window->Renderer().DrawCalls(), headless->DrawCalls());
    return 0;
}

// Runs this program again for one process's share and reads its rounds back.
bool CompareInAnotherProcess(bool windowFirst, RoundTimes& out) {
    std::optional<std::string> text = bench::ChildOutput(
        "/proc/self/exe", {kProcessFlag, windowFirst ? "window-first" : "headless-first"});
    if (!text) return false;
    std::istringstream lines(*text);
    static bool told = false;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        std::string tag, side;
        in >> tag;
        if (tag == "round") {
            double ms = 0, cpu = 0;
            in >> side >> ms >> cpu;
            (side == "W" ? out.window : out.headless).push_back(ms);
            (side == "W" ? out.windowCpu : out.headlessCpu).push_back(cpu);
        } else if (tag == "calls") {
            in >> out.windowDrawCalls >> out.headlessDrawCalls;
        } else if (tag == "driver" && !told) {
            told = true;
            std::printf("window: %s\n", line.substr(7).c_str());
        }
    }
    return !out.window.empty() && out.window.size() == out.headless.size();
}

void WindowVsHeadless(benchmark::State& state) {
    for (auto _ : state) {
        for (int p = 0; p < kProcesses; ++p) {
            RoundTimes times;
            if (!CompareInAnotherProcess(p % 2 == 1, times)) {
                state.SkipWithError("a comparison process failed");
                return;
            }
            processes.push_back(std::move(times));
        }
    }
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
    if (argc == 3 && std::string(argv[1]) == kProcessFlag)
        return CompareInThisProcess(std::string(argv[2]) == "window-first");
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
    if (!processes.empty()) {
        RoundTimes all;
        std::vector<double> paired;
        for (size_t p = 0; p < processes.size(); ++p) {
            const RoundTimes& t = processes[p];
            std::printf("process %zu (%s made first): best rounds %.3f ms and %.3f ms, %.3f; "
                        "main thread %.3f ms and %.3f ms\n",
                        p + 1, p % 2 == 1 ? "window" : "headless", Best(t.window),
                        Best(t.headless), Best(t.window) / Best(t.headless), Best(t.windowCpu),
                        Best(t.headlessCpu));
            for (size_t r = 0; r < t.window.size(); ++r) {
                all.window.push_back(t.window[r]);
                all.headless.push_back(t.headless[r]);
                all.windowCpu.push_back(t.windowCpu[r]);
                all.headlessCpu.push_back(t.headlessCpu[r]);
                // Rounds next to each other in time met the same load: their ratios, paired.
                paired.push_back(t.window[r] / t.headless[r]);
            }
        }
        double window = Best(all.window), headless = Best(all.headless);
        std::printf("window vs headless, best of %zu rounds of %d frames in %zu processes: "
                    "%.2f ms and %.2f ms a frame (medians %.2f ms and %.2f ms); %d and %d draw "
                    "calls per frame\n",
                    all.window.size(), kFramesPerRound, processes.size(), window, headless,
                    Median(all.window), Median(all.headless), processes[0].windowDrawCalls,
                    processes[0].headlessDrawCalls);
        std::printf("main thread's processor time a frame, best rounds: window %.3f ms, "
                    "headless %.3f ms\n",
                    Best(all.windowCpu), Best(all.headlessCpu));
        bench::ReportGoal("list screen frame, window vs headless", bench::Figure(window, "ms"),
                          bench::Figure(headless, "ms"), window / headless, bench::Wants::AtMost,
                          1.0);
        bench::ReportRatio("list screen frame, window vs headless, median of paired rounds",
                           bench::Figure(Median(all.window), "ms"),
                           bench::Figure(Median(all.headless), "ms"), Median(paired));
        // A game runs in a window, so the window's frames answer to the same goal against the
        // software renderer as the headless ones: its median round against the baseline's median.
        if (ns.count("SoftwareFrame/")) {
            double soft = ns["SoftwareFrame/"] / 1e6;
            bench::ReportGoal("list screen frame at 720x1280 in a window, OpenGL ES vs SDL "
                              "software",
                              bench::Figure(Median(all.window), "ms"), bench::Figure(soft, "ms"),
                              Median(all.window) / soft, bench::Wants::AtMost, kFrameGoal);
        }
    }
    return 0;
}
