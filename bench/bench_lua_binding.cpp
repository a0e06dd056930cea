// What a script pays for the host: a bound operation against a hand-written lua_CFunction
// doing the same work, and a call by dotted name from host code against a lua_pcall of a
// held reference. Both pairs run in the same process on the same state.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchGoal.h"
#include "app/HostSession.h"
#include "engine/core/Engine.h"
#include "host/core/AppFacade.h"
#include "host/core/GameConfig.h"
#include "host/core/GameConst.h"
#include "host/script/LuaGameMgr.h"
#include "host/util/Util.h"

namespace {

constexpr int kCallsPerLoop = 1000;
constexpr double kMethodGoal = 1.3;
constexpr double kPropertyGoal = 1.5;
constexpr double kCallGoal = 1.5;

int HandGetInt(lua_State* L) {
    size_t n = 0;
    const char* key = luaL_checklstring(L, 1, &n);
    lua_pushinteger(L, host::GameConfig::GetInt(std::string(key, n)));
    return 1;
}

int HandAppVersion(lua_State* L) {
    const std::string& v = host::GameConst::AppVersion;
    lua_pushlstring(L, v.data(), v.size());
    return 1;
}

lua_State* L = nullptr;

// Runs a script loop of kCallsPerLoop calls; the loop itself is the same in each pair.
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

// A registry reference to the value at a two-level path below a global ("a.b.c").
int HeldReference(const char* global, const char* field, const char* leaf) {
    lua_getglobal(L, global);
    lua_getfield(L, -1, field);
    if (leaf) lua_getfield(L, -1, leaf);
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pop(L, leaf ? 2 : 1);
    return ref;
}

void DirectPcall(benchmark::State& state) {
    int ref = HeldReference("a", "b", "c");
    int n = 0;
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        lua_pushnumber(L, ++n);
        if (lua_pcall(L, 1, 0, 0) != 0) {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
    }
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
}

// The same with a message handler that writes the traceback, as every host call into scripts
// needs one to report where a script failed.
void DirectPcallWithTraceback(benchmark::State& state) {
    int ref = HeldReference("a", "b", "c");
    int handler = HeldReference("debug", "traceback", nullptr);
    int n = 0;
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, handler);
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        lua_pushnumber(L, ++n);
        if (lua_pcall(L, 1, 0, -3) != 0) {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
        lua_pop(L, 1);
    }
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
    luaL_unref(L, LUA_REGISTRYINDEX, handler);
}

void CallByName(benchmark::State& state) {
    int n = 0;
    for (auto _ : state) host::Util::CallLuaFunction("a.b.c", ++n);
}

class Recorder : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // Medians of several runs: single runs of a few nanoseconds swing with the machine.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" &&
                !run.error_occurred)
                nanoseconds[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> nanoseconds;
};

// Time per call of `measured` against `baseline`; no goal when `goal` is 0.
void PrintRatio(const Recorder& r, const char* work, const char* measured, const char* baseline,
                double goal) {
    auto m = r.nanoseconds.find(measured);
    auto b = r.nanoseconds.find(baseline);
    if (m == r.nanoseconds.end() || b == r.nanoseconds.end()) return;
    // A script loop's figure covers kCallsPerLoop calls.
    const double per = std::string(measured).starts_with("call/") ? 1 : kCallsPerLoop;
    bench::ReportGoal(work, bench::Figure(m->second / per, "ns"),
                      bench::Figure(b->second / per, "ns"), m->second / b->second,
                      goal > 0 ? bench::Wants::AtMost : bench::Wants::Nothing, goal);
}

}  // namespace

int main(int argc, char** argv) {
    // Repetitions of the pairs interleave, so that a busy spell of the machine weighs on both
    // sides of a ratio alike.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    namespace fs = std::filesystem;
    fs::path data = fs::temp_directory_path() / ("gh-luabench-" + std::to_string(::getpid()));
    Recorder recorder;
    try {
        app::HostSession::Options options;
        options.package = fs::path(GH_SOURCE_DIR) / "tests" / "fixtures" / "package";
        options.data = data;
        app::HostSession session(options);
        session.Boot();
        session.GetEngine().Step(1.0f / 30);
        session.GetEngine().Step(1.0f / 30);
        auto* lua = host::AppFacade::Instance()->GetManager<host::LuaGameMgr>();
        if (!lua || !lua->GetState()) throw std::runtime_error("the script host did not start");
        L = lua->GetState()->L();
        host::GameConfig::Add("ServerPort", "8080");
        lua_newtable(L);
        lua_pushcfunction(L, HandGetInt);
        lua_setfield(L, -2, "GetInt");
        lua_pushcfunction(L, HandAppVersion);
        lua_setfield(L, -2, "AppVersion");
        lua_setglobal(L, "Hand");
        lua->GetState()->DoString(R"(
            local N = )" + std::to_string(kCallsPerLoop) +
                                      R"(
            function hand_getint() local f = Hand.GetInt for i = 1, N do f('ServerPort') end end
            function bound_getint() local f = GameConfig.GetInt for i = 1, N do f('ServerPort') end end
            function hand_getter() local h = Hand for i = 1, N do local v = h.AppVersion() end end
            function bound_getter() local c = GameConst for i = 1, N do local v = c.AppVersion end end
            a = { b = { c = function(n) last = n end } }
        )",
                                  "bench.lua");
        benchmark::RegisterBenchmark("GetInt/hand-written", ScriptLoop, "hand_getint")
            ->Repetitions(7)
            ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark("GetInt/bound", ScriptLoop, "bound_getint")
            ->Repetitions(7)
            ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark("getter/hand-written", ScriptLoop, "hand_getter")
            ->Repetitions(7)
            ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark("getter/bound", ScriptLoop, "bound_getter")
            ->Repetitions(7)
            ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark("call/lua_pcall of a held reference", DirectPcall)
            ->Repetitions(7)
            ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark("call/lua_pcall with a traceback handler",
                                     DirectPcallWithTraceback)
            ->Repetitions(7)
            ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark("call/Util.CallLuaFunction by name", CallByName)
            ->Repetitions(7)
            ->ReportAggregatesOnly(true);
        benchmark::RunSpecifiedBenchmarks(&recorder);
        L = nullptr;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "binding benchmark failed: %s\n", e.what());
    }
    benchmark::Shutdown();
    fs::remove_all(data);
    PrintRatio(recorder, "GameConfig.GetInt, bound vs hand-written lua_CFunction", "GetInt/bound",
               "GetInt/hand-written", kMethodGoal);
    PrintRatio(recorder, "GameConst.AppVersion, bound vs hand-written lua_CFunction",
               "getter/bound", "getter/hand-written", kPropertyGoal);
    PrintRatio(recorder, "CallLuaFunction(\"a.b.c\", n) vs lua_pcall of a held reference",
               "call/Util.CallLuaFunction by name", "call/lua_pcall of a held reference", 0);
    PrintRatio(recorder, "CallLuaFunction(\"a.b.c\", n) vs the same with a traceback handler",
               "call/Util.CallLuaFunction by name", "call/lua_pcall with a traceback handler",
               kCallGoal);
    return 0;
}
