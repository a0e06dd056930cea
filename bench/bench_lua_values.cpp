// What a value type costs a script at the host boundary: setting a node's position from a
// Vector3 and reading it back, against one bound call that takes the three numbers plainly.
// Both run on the same state in the same process; the goal is at most twice the plain call.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/lua/LuaBinder.h"
#include "engine/lua/LuaState.h"

namespace {

constexpr int kCallsPerLoop = 1000;
constexpr double kGoal = 2.0;

// A component whose one operation takes three plain numbers: the baseline.
class Mover : public engine::Behaviour {
    GH_TYPE_BODY(Mover)

public:
    void Place(float x, float y, float z) {
        if (engine::Node* n = GetNode()) n->localPosition = {x, y, z};
    }
};

}  // namespace

GH_TYPE(Mover, "Mover") {
    t.Base<engine::Behaviour>().Component();
    t.Method("Place", &Mover::Place);
}

namespace {

lua_State* L = nullptr;

void ScriptLoop(benchmark::State& state, const char* loop) {
    lua_getglobal(L, loop);
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        if (lua_pcall(L, 0, 0, 0) != 0) {
            state.SkipWithError(lua_tostring(L, -1));
            lua_pop(L, 1);
            break;
        }
    }
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
    state.SetItemsProcessed(state.iterations() * kCallsPerLoop);
}

class Recorder : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" &&
                !run.error_occurred)
                nanoseconds[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> nanoseconds;
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    Recorder recorder;
    try {
        engine::Engine engine;
        engine::Node* node = engine::Node::Create("moved");
        Mover* mover = node->AddComponent<Mover>();
        engine::lua::LuaState state(nullptr);
        state.Bind();
        L = state.L();
        engine::lua::PushObject(L, node);
        lua_setglobal(L, "node");
        engine::lua::PushObject(L, mover);
        lua_setglobal(L, "mover");
        state.DoString("local N = " + std::to_string(kCallsPerLoop) + R"(
            function numbers() local m = mover for i = 1, N do m:Place(1, 2, 3) end end
            function values()
                local n, v = node, Vector3.New(1, 2, 3)
                for i = 1, N do n.localPosition = v; local p = n.localPosition end
            end
        )",
                       "bench.lua");
        benchmark::RegisterBenchmark("Vector3/three numbers to a bound call", ScriptLoop,
                                     "numbers")
            ->Repetitions(7)
            ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark("Vector3/set and read back a position", ScriptLoop, "values")
            ->Repetitions(7)
            ->ReportAggregatesOnly(true);
        benchmark::RunSpecifiedBenchmarks(&recorder);
        L = nullptr;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "value benchmark failed: %s\n", e.what());
    }
    benchmark::Shutdown();
    auto m = recorder.nanoseconds.find("Vector3/set and read back a position");
    auto b = recorder.nanoseconds.find("Vector3/three numbers to a bound call");
    if (m != recorder.nanoseconds.end() && b != recorder.nanoseconds.end()) {
        double ratio = m->second / b->second;
        std::printf("ratio set+get of a Vector3 / a call with three numbers = %.3f (goal <= %.1f: %s)\n",
                    ratio, kGoal, ratio <= kGoal ? "met" : "not met");
    }
    return 0;
}
