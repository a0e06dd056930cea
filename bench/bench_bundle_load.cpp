// Loading one small asset by name from a bundle of 10 assets and from one of 10,000. The table
// of contents is indexed, so the big bundle should cost about what the small one does; a lookup
// that walked the table would show here as a ratio far above 1.
//
// Each iteration decodes afresh: the asset is unloaded again straight after, so the figure is
// lookup + entry read + decode rather than a cache hit. Prints figures only; the goal
// (big/small <= 1.5) is reported, never enforced.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetStore.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/TextAsset.h"
#include "BenchGoal.h"

namespace {

constexpr int kSmall = 10;
constexpr int kBig = 10000;
constexpr double kGoal = 1.5;

std::filesystem::path WriteBundle(const std::filesystem::path& dir, int assets) {
    engine::BundleWriter writer;
    for (int i = 0; i < assets; ++i) {
        std::string name = "text_" + std::to_string(i);
        std::string text = "payload of " + name + ", a line of ordinary text";
        writer.Add({name, "TextAsset", "text/" + name + ".txt", "text/" + name + ".txt"},
                   std::vector<uint8_t>(text.begin(), text.end()));
    }
    auto file = dir / ("bundle_" + std::to_string(assets) + ".u3dres");
    writer.Write(file);
    return file;
}

void LoadOne(benchmark::State& state, engine::AssetBundle* bundle, const std::string& name) {
    for (auto _ : state) {
        auto asset = bundle->LoadAsset<engine::TextAsset>(name);
        if (!asset) {
            state.SkipWithError("asset missing");
            break;
        }
        benchmark::DoNotOptimize(asset->bytes().data());
        engine::AssetStore::UnloadAsset(asset.get());
    }
}

// Keeps each benchmark's time per iteration for the ratio printed at the end.
class Recorder : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                nanoseconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> nanoseconds;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::string dir = (std::filesystem::temp_directory_path() / "gh-bundlebench-XXXXXX").string();
    if (!::mkdtemp(dir.data())) {
        std::perror("mkdtemp");
        return 0;
    }
    Recorder recorder;
    try {
        auto small = engine::AssetBundle::LoadFromFile(WriteBundle(dir, kSmall));
        auto big = engine::AssetBundle::LoadFromFile(WriteBundle(dir, kBig));
        benchmark::RegisterBenchmark("LoadAsset/10", LoadOne, small.get(),
                                     "text_" + std::to_string(kSmall / 2));
        benchmark::RegisterBenchmark("LoadAsset/10000", LoadOne, big.get(),
                                     "text_" + std::to_string(kBig / 2));
        benchmark::RunSpecifiedBenchmarks(&recorder);
        small->Unload(true);
        big->Unload(true);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bundle benchmark failed: %s\n", e.what());
    }
    benchmark::Shutdown();
    std::filesystem::remove_all(dir);

    auto smallNs = recorder.nanoseconds.find("LoadAsset/10");
    auto bigNs = recorder.nanoseconds.find("LoadAsset/10000");
    if (smallNs == recorder.nanoseconds.end() || bigNs == recorder.nanoseconds.end()) return 0;
    bench::ReportGoal("asset from a 10,000-asset bundle vs a 10-asset one",
                      bench::Figure(bigNs->second / 1e3, "us"),
                      bench::Figure(smallNs->second / 1e3, "us"), bigNs->second / smallNs->second,
                      bench::Wants::AtMost, kGoal);
    return 0;
}
