// Recording one analytics event against a bare SQLite insert of the same row, both durable on
// return (WAL, synchronous=FULL). The fsync dominates both; the ratio shows what the client
// adds on top (the JSON text, the event id, the prepared statement's bookkeeping). Prints
// figures only; the goal (client/bare <= 1.5) is reported, never enforced.
//
// The disk is shared, so a sync can stall for long: the pair runs interleaved several times
// and the ratio is taken between the medians.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host/platform/AnalyticsClient.h"
#include "BenchGoal.h"

namespace {

// Times two ways of storing the same kind of event and reports the ratio of their typical costs.
// main registers both functions once per round, the library runs them with Recorder as reporter,
// and Recorder gathers the rounds of each function into one list for Median. Both write below one
// temporary directory, each to its own database file, which lives through all rounds and is
// deleted before the report. Failures end in a missing goal line, not in a failing exit code.
constexpr double kGoal = 1.5;
// An odd count gives the median a true middle: the fourth of seven sorted values.
constexpr int kRounds = 7;

// The library calls this several times with growing iteration counts. Opening the client comes
// before the loop and is therefore not timed, and each call reopens the same store.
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
    // The file outlives a call, so from the second call on the table is already there, with the
    // earlier rows in it.
    sqlite3_exec(
        db,
        "CREATE TABLE IF NOT EXISTS events (id INTEGER PRIMARY KEY AUTOINCREMENT, uid TEXT NOT NULL"
        ", time INTEGER NOT NULL, name TEXT NOT NULL, data TEXT NOT NULL)",
        nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO events (uid, time, name, data) VALUES (?1, ?2, ?3, ?4)", -1,
                       &insert, nullptr);
    int n = 0;
    for (auto _ : state) {
        // The large offset keeps the uid equally long from row to row, so the rows do not grow
        // with n through it.
        std::string uid = "00000000-0000-4000-8000-" + std::to_string(1000000000000 + ++n);
        std::string data = R"({"event":"tap","parameters":{"n":)" + std::to_string(n) + "}}";
        // Bindings outlast the reset, but uid and data die with the iteration, so SQLite is told
        // to copy them. The literal "custom" lives on and needs no copy.
        sqlite3_bind_text(insert, 1, uid.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 2, n);
        sqlite3_bind_text(insert, 3, "custom", -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 4, data.c_str(), -1, SQLITE_TRANSIENT);
        // No transaction is open, so each step commits on its own; wrapping the loop in one would
        // remove the per-row sync that is being measured.
        sqlite3_step(insert);
        // A statement that has been stepped must be reset before new values can be bound to it.
        sqlite3_reset(insert);
    }
    // The statement goes first: sqlite3_close refuses to close a connection that still has one.
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

class Recorder : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // The name is cut at its first slash, so "BareInsert/0" to "BareInsert/6" all add to the
        // list "BareInsert". Real time is taken because waiting for the disk uses hardly any CPU
        // time.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                nanoseconds[run.benchmark_name().substr(0, run.benchmark_name().find('/'))]
                    .push_back(run.GetAdjustedRealTime());
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, std::vector<double>> nanoseconds;
};

// Sorts its own copy, leaving the caller's order alone. The list must not be empty; for an even
// count it gives the upper of the two middle values, index 2 of 4.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::string dir =
        (std::filesystem::temp_directory_path() / "gh-analyticsbench-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs the string's own buffer, and dir is
    // the real path afterwards.
    if (!::mkdtemp(dir.data())) {
        std::perror("mkdtemp");
        return 0;
    }
    Recorder recorder;
    try {
        for (int round = 0; round < kRounds; ++round) {
            std::string suffix = "/" + std::to_string(round);
            // Registering runs nothing yet. The round number keeps the names apart, and the order
            // here is the order in which the pairs run.
            benchmark::RegisterBenchmark(("BareInsert" + suffix).c_str(), BareInsert,
                                         std::filesystem::path(dir))
                ->MinTime(0.2);
            benchmark::RegisterBenchmark(("RecordEvent" + suffix).c_str(), RecordEvent,
                                         std::filesystem::path(dir))
                ->MinTime(0.2);
        }
        benchmark::RunSpecifiedBenchmarks(&recorder);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "analytics benchmark failed: %s\n", e.what());
    }
    benchmark::Shutdown();
    std::filesystem::remove_all(dir);

    auto bare = recorder.nanoseconds.find("BareInsert");
    auto client = recorder.nanoseconds.find("RecordEvent");
    // A filter on the command line can leave one side without runs; there is no ratio then.
    if (bare == recorder.nanoseconds.end() || client == recorder.nanoseconds.end()) return 0;
    // Medians are compared only over equally many rounds, so a run that failed on one side drops
    // the goal line.
    if (bare->second.size() != client->second.size()) return 0;
    const double clientNs = Median(client->second), bareNs = Median(bare->second);
    bench::ReportGoal("durable event: RecordEvent vs bare SQLite insert",
                      bench::Figure(clientNs / 1e3, "us"), bench::Figure(bareNs / 1e3, "us"),
                      clientNs / bareNs, bench::Wants::AtMost, kGoal);
    return 0;
}
