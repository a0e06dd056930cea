// Recording one analytics event against a bare SQLite insert of the same row, both durable on
// return (WAL, synchronous=FULL). The fsync dominates both; the ratio shows what the client
// adds on top (the JSON text, the event id, the prepared statement's bookkeeping). Prints
// figures only; the goal (client/bare <= 1.5) is reported, never enforced.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "host/platform/AnalyticsClient.h"

namespace {

constexpr double kGoal = 1.5;

void RecordEvent(benchmark::State& state, const std::filesystem::path& dir) {
    host::AnalyticsClient::Options options;
    options.store = dir / "client.sqlite3";
    host::AnalyticsClient client(options);
    int n = 0;
    for (auto _ : state) client.Record("custom", {{"event", "tap"}, {"parameters", {{"n", ++n}}}});
}

void BareInsert(benchmark::State& state, const std::filesystem::path& dir) {
    sqlite3* db = nullptr;
    sqlite3_open((dir / "bare.sqlite3").string().c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    sqlite3_exec(db,
                 "CREATE TABLE events (id INTEGER PRIMARY KEY AUTOINCREMENT, uid TEXT NOT NULL"
                 " UNIQUE, time INTEGER NOT NULL, name TEXT NOT NULL, data TEXT NOT NULL)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO events (uid, time, name, data) VALUES (?1, ?2, ?3, ?4)", -1,
                       &insert, nullptr);
    int n = 0;
    for (auto _ : state) {
        std::string uid = "00000000-0000-4000-8000-" + std::to_string(1000000000000 + ++n);
        std::string data = R"({"event":"tap","parameters":{"n":)" + std::to_string(n) + "}}";
        sqlite3_bind_text(insert, 1, uid.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 2, n);
        sqlite3_bind_text(insert, 3, "custom", -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 4, data.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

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
    std::string dir =
        (std::filesystem::temp_directory_path() / "gh-analyticsbench-XXXXXX").string();
    if (!::mkdtemp(dir.data())) {
        std::perror("mkdtemp");
        return 0;
    }
    Recorder recorder;
    try {
        benchmark::RegisterBenchmark("BareInsert", BareInsert, std::filesystem::path(dir));
        benchmark::RegisterBenchmark("RecordEvent", RecordEvent, std::filesystem::path(dir));
        benchmark::RunSpecifiedBenchmarks(&recorder);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "analytics benchmark failed: %s\n", e.what());
    }
    benchmark::Shutdown();
    std::filesystem::remove_all(dir);

    auto bare = recorder.nanoseconds.find("BareInsert");
    auto client = recorder.nanoseconds.find("RecordEvent");
    if (bare == recorder.nanoseconds.end() || client == recorder.nanoseconds.end()) return 0;
    const double ratio = client->second / bare->second;
    std::printf("ratio client/bare %.3f (goal <= %.1f: %s)\n", ratio, kGoal,
                ratio <= kGoal ? "met" : "not met");
    return 0;
}
