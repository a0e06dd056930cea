/*
 * Covers three services: access to types by name, log delivery across threads, and the two frame
 * loops. A single GH_TYPE block describes Gauge, and the registry test then creates, reads, writes
 * and calls it purely through the resulting TypeInfo. The log test fills the queue from several
 * threads and empties it on its own. The loop tests attach small components that record what each
 * frame gives them, then compare frame counts and clocks.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
namespace {

class Gauge : public Component {
    GH_TYPE_BODY(Gauge)

public:
    int level = 3;
    const std::string& GetLabel() const { return label_; }
    int Add(int n) { return level += n; }
    std::string Add(std::string suffix) { return label_ += suffix; }
    int Scale(int a, double b) const { return static_cast<int>(level * a * b); }
    static int limit;
    static int Twice(int n) { return 2 * n; }

private:
    std::string label_ = "g";
};
int Gauge::limit = 10;

GH_TYPE(Gauge, "TestGauge") {
    t.Base<Component>().Component();
    t.Field("level", &Gauge::level);
    t.Property("label", &Gauge::GetLabel);
    // Add is overloaded, so the cast is needed to say which member is meant. Both share one
    // registered name, and Invoke picks between them by argument type.
    t.Method("Add", static_cast<int (Gauge::*)(int)>(&Gauge::Add));
    t.Method("Add", static_cast<std::string (Gauge::*)(std::string)>(&Gauge::Add));
    t.Method("Scale", &Gauge::Scale);
    t.StaticField("limit", &Gauge::limit);
    t.StaticMethod("Twice", &Gauge::Twice);
}

TEST(TypeRegistry, OneDeclarationDrivesFieldsOverloadsAndStatics) {
    Engine engine;
    const TypeInfo* type = TypeRegistry::Instance().Find("TestGauge");
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(type->IsA(Component::StaticType()));
    // Gauge registers no "name" of its own, so finding it depends on the Base<Component>() link in
    // its declaration.
    EXPECT_NE(type->FindProperty("name"), nullptr) << "members of the bases are found";

    Node* node = Node::Create("n");
    Component* added = type->addTo(*node);
    auto* gauge = dynamic_cast<Gauge*>(added);
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(node->GetComponentByTypeName("Component"), added);

    type->SetProperty(gauge, "level", Value(7));
    EXPECT_EQ(type->GetProperty(gauge, "level").AsInteger(), 7);
    Value one[] = {Value(2)};
    EXPECT_EQ(type->Invoke("Add", gauge, one).AsInteger(), 9) << "chosen by argument type";
    Value text[] = {Value("!")};
    EXPECT_EQ(type->Invoke("Add", gauge, text).AsString(), "g!");
    Value two[] = {Value(2), Value(0.5)};
    // The level is 9 by now (set to 7, then raised by 2), so the result is 9 * 2 * 0.5 = 9.
    EXPECT_EQ(type->Invoke("Scale", gauge, two).AsInteger(), 9);
    Value four[] = {Value(4)};
    // Static members need no object, so null is accepted here and for "limit" below.
    EXPECT_EQ(type->Invoke("Twice", nullptr, four).AsInteger(), 8);
    type->SetProperty(nullptr, "limit", Value(12));
    EXPECT_EQ(Gauge::limit, 12);

    // Returns the text of an invalid_argument, or "no error" if nothing was thrown. An exception
    // of another type passes through and fails the test.
    auto message = [&](auto fn) -> std::string {
        try {
            fn();
        } catch (const std::invalid_argument& e) {
            return e.what();
        }
        return "no error";
    };
    EXPECT_EQ(message([&] { type->SetProperty(gauge, "label", Value("x")); }),
              "TestGauge.label is read-only");
    EXPECT_EQ(message([&] { type->SetProperty(gauge, "level", Value("high")); }),
              "TestGauge.level: expected an integer, got string");
    EXPECT_EQ(message([&] { type->Invoke("Add", gauge, two); }),
              "TestGauge.Add: no overload takes (integer, number)");
    EXPECT_EQ(message([&] { type->Invoke("Fly", gauge, {}); }), "TestGauge has no operation 'Fly'");
}

TEST(Log, MessagesFromManyThreadsReachMainThreadListenersInWriteOrderPerThread) {
    Log::SetConsoleEnabled(false);
    std::vector<std::string> seen;
    int id = Log::AddMainThreadListener(
        [&](LogLevel, const std::string& text) { seen.push_back(text); });
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([t] {
            for (int i = 0; i < 100; ++i)
                Log::Info("t" + std::to_string(t) + " " + std::to_string(i));
        });
    for (auto& w : writers) w.join();
    EXPECT_TRUE(seen.empty()) << "nothing runs on the writing threads";
    Log::DispatchQueued();
    // The listener refers to a local vector, so it must be gone before the test returns. Removing
    // it and restoring the console ahead of the ASSERT means a failed check cannot skip the
    // cleanup.
    Log::RemoveListener(id);
    Log::SetConsoleEnabled(true);
    ASSERT_EQ(seen.size(), 400u);
    std::vector<int> next(4, 0);
    for (const auto& line : seen) {
        // The thread number is the single character after 't', which works because there are fewer
        // than ten writers. Lines of different threads may mix, but "t2 5" must be the sixth line
        // from thread 2.
        int t = line[1] - '0';
        EXPECT_EQ(line, "t" + std::to_string(t) + " " + std::to_string(next[t]++));
    }
}

TEST(FrameLoop, RealTimeLoopRunsFramesUntilAskedToStop) {
    Engine engine;
    engine.targetFrameRate = 200;
    std::vector<float> deltas;
    struct Recorder : Component {
        std::vector<float>* out = nullptr;
        void Update() override { out->push_back(GetEngine().unscaledDeltaTime); }
    };
    // The pointer is set after AddComponent returns, which is early enough because Update first
    // runs inside the loop.
    Node::Create("n")->AddComponent<Recorder>()->out = &deltas;
    engine.RunRealtime([&] { return engine.frameCount >= 6; });
    EXPECT_EQ(engine.frameCount, 6);
    ASSERT_EQ(deltas.size(), 6u) << "a component made before the loop starts in the first frame";
    for (float d : deltas) EXPECT_GT(d, 0.0f) << "real time passes between frames";
}

TEST(FrameLoop, FixedStepAndTimeScale) {
    Engine engine;
    engine.targetFrameRate = 30;
    engine.timeScale = 0.5f;
    int fixed = 0;
    struct Physics : Component {
        int* count = nullptr;
        void FixedUpdate() override { ++*count; }
    };
    Node::Create("n")->AddComponent<Physics>()->count = &fixed;
    engine.RunFixedSeconds(1.0f);
    EXPECT_EQ(engine.frameCount, 30);
    EXPECT_NEAR(engine.unscaledTime, 1.0f, 1e-4);
    EXPECT_NEAR(engine.time, 0.5f, 1e-4);
    // Each frame adds 1/30 * 0.5 = 0.0167 s of scaled time. Without the first frame's share 0.483
    // s remain, and 0.483 / 0.02 gives 24 whole steps; the tolerance of 1 absorbs rounding.
    EXPECT_NEAR(fixed, 24, 1) << "0.5 s of scaled time at 0.02 s, less the first frame's";
}

}  // namespace
}  // namespace engine
