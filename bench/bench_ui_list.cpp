// What scrolling a virtualised list and drawing a screen cost: one scroll step of the demo's list
// with 100 entries against the same step with 1,000,000 (the pool of rows does not grow, so the
// two should cost the same), and a frame of the list screen at 720 × 1280 drawn by the OpenGL ES
// renderer, headless and in a window, against SDL's software renderer drawing the same meshes.
#include <benchmark/benchmark.h>

#include <cstdio>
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
#include "SoftwareBaseline.h"

namespace {

constexpr double kScrollGoal = 1.1;
constexpr double kFrameGoal = 0.5;

std::string ReadDemoAsset(const std::string& path) {
    std::ifstream in(std::string(GH_SOURCE_DIR) + "/examples/demo/assets/" + path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Binds a row as the demo's script does: two labels from the index.
class BindRow : public engine::ScriptFunction {
public:
    bool IsValid() const override { return true; }
    engine::Value Call(std::span<const engine::Value> args) override {
        auto* row = dynamic_cast<engine::Node*>(args[0].AsObject());
        int64_t index = args[1].AsInteger();
        row->Find("Label")->GetComponent<engine::Text>()->SetText("Entry " + std::to_string(index));
        row->Find("Detail")->GetComponent<engine::Text>()->SetText(
            "#" + std::to_string(index * 7919 % 100000));
        return {};
    }
};

// The demo's list screen on a scaled root canvas, without a script host.
struct ListScreen {
    explicit ListScreen(int entries) {
        engine::Device::Overrides o;
        o.screenWidth = 720;
        o.screenHeight = 1280;
        engine::Device::Configure(o);
        engine::Resources::SetSource([](const std::string& name) -> std::optional<std::string> {
            return ReadDemoAsset(name);
        });
        engine::Node* root = engine::SceneLoader::BuildNode(
            nlohmann::json::parse(R"({"name": "UIRoot", "rect": {}, "components": [
                {"type": "Canvas"}, {"type": "CanvasScaler"}, {"type": "GraphicRaycaster"}]})"),
            nullptr, engine, "bench");
        auto screen = engine::Template::Parse(ReadDemoAsset("ui/listscreen.prefab"), "listscreen");
        engine::Node* node = screen->Instantiate(root);
        layout = node->Find("Scroll/Content")->GetComponent<host::UILayout>();
        layout->onUpdate = std::make_shared<BindRow>();
        layout->SetDataCount(entries);
        content = node->Find("Scroll/Content")->GetComponent<engine::RectTransform>();
        engine.Step(1.0f / 60);
        engine.Step(1.0f / 60);
    }
    ~ListScreen() { engine::Resources::SetSource({}); }

    // Back and forth over the first 5,000 units, 37 at a time, so both lists do the same work.
    void ScrollStep() {
        position += direction * 37;
        if (position > 5000 || position < 0) direction = -direction;
        content->anchoredPosition.y = position;
        engine.Step(1.0f / 60);
    }

    engine::Engine engine;
    host::UILayout* layout = nullptr;
    engine::RectTransform* content = nullptr;
    float position = 0, direction = 1;
};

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
    for (auto _ : state) {
        list.ScrollStep();
        renderer->Render(list.engine);
        renderer->Finish();
    }
    drawCalls = renderer->DrawCalls();
}
BENCHMARK(GlesFrame)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

class Recorder : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" &&
                !run.error_occurred)
                nanoseconds[run.run_name.function_name + "/" + run.run_name.args] =
                    run.GetAdjustedRealTime() *
                    (run.time_unit == benchmark::kMillisecond ? 1e6 : 1.0);
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> nanoseconds;
};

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
        double ratio = ns["ScrollStep/1000000"] / ns["ScrollStep/100"];
        std::printf("ratio scroll step 1,000,000 / 100 entries = %.3f (goal <= %.1f: %s)\n", ratio,
                    kScrollGoal, ratio <= kScrollGoal ? "met" : "not met");
        std::printf("nodes created or destroyed while scrolling: %d and %d\n", nodesMade[100],
                    nodesMade[1000000]);
    }
    if (ns.count("SoftwareFrame/") && ns.count("GlesFrame/")) {
        double soft = ns["SoftwareFrame/"] / 1e6, gles = ns["GlesFrame/"] / 1e6;
        double ratio = gles / soft;
        std::printf("list screen frame at 720x1280: OpenGL ES %.2f ms, SDL software %.2f ms\n", gles,
                    soft);
        std::printf("ratio OpenGL ES / software = %.3f (goal <= %.1f: %s); %d draw calls per frame\n",
                    ratio, kFrameGoal, ratio <= kFrameGoal ? "met" : "not met", drawCalls);
    }
    return 0;
}
