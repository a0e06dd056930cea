// The demo's screens as the benches draw them, built from the example content without a
// script host, and a reporter that keeps each benchmark's median for the ratios.
#pragma once

#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/assets/Sprite.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/ScriptFunction.h"
#include "engine/io/Device.h"
#include "engine/io/FileUtil.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "host/ui/UILayout.h"
#include "host/ui/UIHollowMask.h"
#include "host/ui/UIMeshPolygon.h"

namespace bench {

// Builds ready-to-draw UI pages inside an engine of their own and collects the figures measured on
// them. ListScreen and EffectsPage both follow one path: set the screen to 720x1280, build a
// UIRoot canvas, instantiate a prefab read through ReadDemoAsset under it, then step the engine
// before the caller gets the object. The screen size and the resource source are static settings
// shared by the whole process, not by one engine. A file that cannot be opened comes back from
// ReadDemoAsset as an empty string, so the failure surfaces only where the text is parsed.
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
    // Expects the row's node in args[0] and its index in args[1]. The row prefab has to keep
    // children named Label and Detail, each with a Text, since the lookups are used unchecked.
    engine::Value Call(std::span<const engine::Value> args) override {
        auto* row = dynamic_cast<engine::Node*>(args[0].AsObject());
        int64_t index = args[1].AsInteger();
        row->Find("Label")->GetComponent<engine::Text>()->SetText("Entry " + std::to_string(index));
        // The product scatters neighbouring rows' numbers while staying repeatable: index 1 gives
        // "#7919", index 13 gives 102947 % 100000, so "#2947".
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
        // The source is process-wide and the destructor clears it, so two ListScreens must not
        // overlap: the first to go would take the source from the other. The lambda captures
        // nothing and so depends on no instance.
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
        // The binder is in place before the count is set, so there is a function to fill the rows
        // whenever the layout comes to make them.
        layout->onUpdate = std::make_shared<BindRow>();
        layout->SetDataCount(entries);
        content = node->Find("Scroll/Content")->GetComponent<engine::RectTransform>();
        // Two frames pass here, so the first ScrollStep does not start on a screen that was never
        // stepped.
        engine.Step(1.0f / 60);
        engine.Step(1.0f / 60);
    }
    ~ListScreen() { engine::Resources::SetSource({}); }

    // Back and forth over the first 5,000 units, 37 at a time, so both lists do the same work.
    void ScrollStep() {
        // The turn comes one step past the limit: 136 steps of 37 reach 5032, direction flips, and
        // the next step is back at 4995. At the low end it goes to -37 and then returns to 0.
        position += direction * 37;
        if (position > 5000 || position < 0) direction = -direction;
        content->anchoredPosition.y = position;
        engine.Step(1.0f / 60);
    }

    // Shares its name with the namespace: before `::` the name still means the namespace,
    // elsewhere in the struct it means this member.
    engine::Engine engine;
    // Borrowed, like content below: both are components of the Scroll/Content node and are not
    // freed here.
    host::UILayout* layout = nullptr;
    engine::RectTransform* content = nullptr;
    float position = 0, direction = 1;
};

// The demo's page of effects, as its script sets it up.
struct EffectsPage {
    EffectsPage() {
        engine::Device::Overrides o;
        o.screenWidth = 720;
        o.screenHeight = 1280;
        engine::Device::Configure(o);
        engine::Node* root = engine::SceneLoader::BuildNode(
            nlohmann::json::parse(R"({"name": "UIRoot", "rect": {}, "components": [
                {"type": "Canvas"}, {"type": "CanvasScaler"}]})"),
            nullptr, engine, "bench");
        auto page = engine::Template::Parse(ReadDemoAsset("ui/effectspage.prefab"), "effects");
        // Templates name the card's sprite by asset path; without bundles it is set here.
        engine::Image* card = nullptr;
        {
            engine::Node* node = page->Instantiate(root);
            card = node->Find("Card")->GetComponent<engine::Image>();
            std::string png = ReadDemoAsset("ui/scratch.png");
            // Decode gets a view into png's bytes, so the string has to outlive this call.
            auto texture = engine::Texture2D::Decode(
                std::span(reinterpret_cast<const uint8_t*>(png.data()), png.size()), "scratch");
            card->SetSprite(std::make_shared<engine::Sprite>(
                texture, engine::Rect{0, 0, static_cast<float>(texture->width()),
                                      static_cast<float>(texture->height())}));
            node->Find("Chart")->GetComponent<host::UIMeshPolygon>()->DrawPolygon(
                6, {1, 0.8f, 0.55f, 0.9f, 0.65f, 0.75f, 1}, 0);
            auto* spotlight = node->Find("Spotlight")->GetComponent<host::UIHollowMask>();
            spotlight->Set(node->Find("Target"), 0);
            spotlight->Play();
        }
        // Ten frames, about a sixth of a second of engine time, go by before the caller's first
        // Step, which keeps the page's first frames out of what is measured through it.
        for (int i = 0; i < 10; ++i) engine.Step(1.0f / 60);
    }
    void Step() { engine.Step(1.0f / 60); }
    engine::Engine engine;
};

class Recorder : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // A median aggregate exists only when a benchmark runs with repetitions; single runs are
        // passed over. The adjusted time is in the run's own unit, so 2.5 ms is stored as 2.5e6,
        // and benchmarks read from this map should report in nanoseconds or milliseconds. The key
        // is the function name, a slash and the arguments; without arguments it ends in the slash.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" &&
                !run.error_occurred)
                nanoseconds[run.run_name.function_name + "/" + run.run_name.args] =
                    run.GetAdjustedRealTime() *
                    (run.time_unit == benchmark::kMillisecond ? 1e6 : 1.0);
        // The base class still prints the usual console table.
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> nanoseconds;
};


}  // namespace bench
