// What the page of effects costs to draw: a frame of the demo's effects page at 720 × 1280
// (gradient and outlined titles through the outline shader, polygons, a scratch card texture
// and the full-screen hollow mask) by the OpenGL ES renderer, against SDL's software renderer
// drawing the list screen, the baseline the page must not exceed.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "BenchGoal.h"
#include "DemoScreens.h"
#include "SoftwareBaseline.h"
#include "engine/core/Log.h"
#include "engine/render/ScreenRenderer.h"

namespace {

constexpr double kGoal = 1.0;
int drawCalls = 0;

void SoftwareListFrame(benchmark::State& state) {
    bench::ListScreen list(10000);
    bench::SoftwareBaseline renderer(720, 1280);
    renderer.Render(list.engine);  // first uploads outside the timing, as for the others
    for (auto _ : state) {
        list.ScrollStep();
        renderer.Render(list.engine);
    }
}
BENCHMARK(SoftwareListFrame)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void GlesEffectsFrame(benchmark::State& state) {
    bench::EffectsPage page;
    auto renderer = engine::ScreenRenderer::CreateHeadless(720, 1280);
    // Shaders compile and textures upload in the first frame; the timing is of the frames after.
    renderer->Render(page.engine);
    renderer->Finish();
    for (auto _ : state) {
        page.Step();
        renderer->Render(page.engine);
        renderer->Finish();
    }
    drawCalls = renderer->DrawCalls();
}
BENCHMARK(GlesEffectsFrame)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    // The page's template names its card's sprite by a bundle path the bench has no bundle for.
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    benchmark::Initialize(&argc, argv);
    bench::Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();
    auto& ns = recorder.nanoseconds;
    if (ns.count("SoftwareListFrame/") && ns.count("GlesEffectsFrame/")) {
        double soft = ns["SoftwareListFrame/"] / 1e6, gles = ns["GlesEffectsFrame/"] / 1e6;
        std::printf("effects page (OpenGL ES) %.2f ms, list screen (SDL software) %.2f ms\n", gles,
                    soft);
        std::printf("%d draw calls per frame\n", drawCalls);
        bench::ReportGoal("effects page frame at 720x1280 vs the list screen in SDL software",
                          bench::Figure(gles, "ms"), bench::Figure(soft, "ms"), gles / soft,
                          bench::Wants::AtMost, kGoal);
    }
    return 0;
}
