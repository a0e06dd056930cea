// What 2,000 tweens running at once cost a frame: the tween phase of the engine with 2,000
// node moves (eased, looping yoyo) against a hand-written loop that moves the same 2,000 nodes
// by the same eased values, measured in the same run. The goal is under 1 ms a frame on one
// core.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/tween/Shortcuts.h"
#include "engine/tween/TweenManager.h"

namespace {

// The line printed by main spells out 2,000, so it has to follow a change here.
constexpr int kTweens = 2000;
constexpr double kFrameGoalMs = 1.0;
constexpr float kStep = 1.0f / 60;

// The engine is declared first, so it exists before the constructor body creates the nodes.
struct Nodes {
    Nodes() {
        for (int i = 0; i < kTweens; ++i) nodes.push_back(engine::Node::Create("n"));
    }
    engine::Engine engine;
    std::vector<engine::Node*> nodes;
};

void TweenFrame(benchmark::State& state) {
    Nodes world;
    // Durations run from 1.0 to 1.6 s, so the tweens don't all turn round in the same frame: i =
    // 10 takes 1.3 s to reach x = 110. Endless loops keep them all running however many frames are
    // timed.
    for (int i = 0; i < kTweens; ++i)
        engine::DOLocalMove(world.nodes[i], {100.0f + i, 50, 0}, 1.0f + (i % 7) * 0.1f)
            ->SetEase(engine::Ease::InOutSine)
            ->SetLoops(-1, engine::LoopType::Yoyo);
    auto& tweens = engine::TweenManager::Of(world.engine);
    // One update ahead of the loop keeps the work of a first update out of the timing.
    tweens.Update(kStep, kStep);
    for (auto _ : state) tweens.Update(kStep, kStep);
    // With fewer tweens left the frames would have been cheaper than claimed; the error makes
    // Recorder drop the result.
    if (tweens.ActiveCount() != kTweens) state.SkipWithError("tweens were lost");
}
BENCHMARK(TweenFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The reference: the same moves written out by hand, no tween objects.
void HandWrittenFrame(benchmark::State& state) {
    Nodes world;
    std::vector<float> elapsed(kTweens, 0), duration(kTweens);
    std::vector<engine::Vector3> from(kTweens), to(kTweens);
    for (int i = 0; i < kTweens; ++i) {
        duration[i] = 1.0f + (i % 7) * 0.1f;
        to[i] = {100.0f + i, 50, 0};
    }
    for (auto _ : state)
        for (int i = 0; i < kTweens; ++i) {
            elapsed[i] += kStep;
            // Whole passes pick the direction and the fraction the place. For a duration of 1.6 s,
            // 2.0 s elapsed is pass 1.25: loop 1 is odd, so f turns from 0.25 into 0.75, on the
            // way back.
            float pass = elapsed[i] / duration[i];
            int loop = static_cast<int>(pass);
            float f = pass - loop;
            if (loop % 2) f = 1 - f;
            float e = engine::Evaluate(engine::Ease::InOutSine, f);
            world.nodes[i]->localPosition = from[i] + (to[i] - from[i]) * e;
        }
}
BENCHMARK(HandWrittenFrame)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Keeps the medians by function name; they are in microseconds because both benchmarks register
// that unit.
class Recorder : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" &&
                !run.error_occurred)
                microseconds[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> microseconds;
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    // Mixing the repetitions of both benchmarks lets a slow spell of the machine fall on either.
    // The flag goes right after the program name, so one given by the user comes later and wins.
    // args points into interleave, which must outlive it.
    args.insert(args.begin() + 1, interleave.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();
    auto& us = recorder.microseconds;
    if (us.count("TweenFrame") && us.count("HandWrittenFrame")) {
        // The goal is in milliseconds, so 400 us becomes 0.400 ms; the ratio below needs no
        // conversion.
        double ms = us["TweenFrame"] / 1000;
        std::printf("2,000 tweens: %.3f ms a frame (goal < %.1f ms: %s); %.2f x the hand-written "
                    "loop\n",
                    ms, kFrameGoalMs, ms < kFrameGoalMs ? "met" : "not met",
                    us["TweenFrame"] / us["HandWrittenFrame"]);
    }
    return 0;
}
