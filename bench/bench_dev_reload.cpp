// The edit-to-running cycle of `gamehost dev --watch`: one script of the demo is saved and the
// time runs until the running host prints what the new script says. Set against a cold start
// of the same tree (pack, serve and boot in a new process, the cycle without live reload).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/support/ChildProcess.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kGoalMs = 300;

double Ms(Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

void SaveGreeting(const fs::path& game, const std::string& text) {
    fs::path file = game / "lua" / "demo" / "greeting.lua", temporary = file;
    temporary += ".new";
    std::ofstream(temporary) << "local greeting = {}\nfunction greeting.text()\n    return \""
                             << text << "\"\nend\nreturn greeting\n";
    fs::rename(temporary, file);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    fs::path dir = fs::temp_directory_path() / ("gh-bench-dev-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path game = dir / "game";
    fs::copy(fs::path(GH_SOURCE_DIR) / "examples" / "demo", game, fs::copy_options::recursive);
    // The host built beside this bench: BUILD/bench/bench_dev_reload and BUILD/gamehost.
    std::string gamehost = (fs::read_symlink("/proc/self/exe").parent_path().parent_path() /
                            "gamehost").string();
    if (const char* b = std::getenv("GH_GAMEHOST")) gamehost = b;

    // Cold starts: a new process packs (incrementally, as dev does), serves and boots.
    std::vector<double> cold;
    for (int i = 0; i < 3; ++i) {
        SaveGreeting(game, "cold " + std::to_string(i));
        auto start = Clock::now();
        testsupport::ChildProcess run({gamehost, "dev", game.string(), "--exit-after-startup", "0",
                                       "--timeout", "60"});
        if (!run.WaitFor("hello from Lua: cold " + std::to_string(i), 60)) {
            std::fprintf(stderr, "bench_dev_reload: the cold start did not boot:\n%s\n",
                         run.Output().c_str());
            return 1;
        }
        cold.push_back(Ms(start));
        run.Wait(30);
    }

    testsupport::ChildProcess dev(
        {gamehost, "dev", game.string(), "--watch", "--exit-after-startup", "600", "--timeout", "700"});
    if (!dev.WaitFor("hello from Lua", 60) || !dev.WaitFor("one second later", 10)) {
        std::fprintf(stderr, "bench_dev_reload: dev did not boot:\n%s\n", dev.Output().c_str());
        return 1;
    }
    std::vector<double> cycles;
    for (int i = 0; i < 10; ++i) {
        std::string text = "edit " + std::to_string(i);
        auto start = Clock::now();
        SaveGreeting(game, text);
        if (!dev.WaitFor("hello from Lua: " + text, 30)) {
            std::fprintf(stderr, "bench_dev_reload: edit %d was not reloaded:\n%s\n", i,
                         dev.Output().c_str());
            return 1;
        }
        cycles.push_back(Ms(start));
        if (std::getenv("GH_BENCH_VERBOSE")) std::fprintf(stderr, "edit %d: %.0f ms\n", i, cycles.back());
        dev.WaitFor("network demo: disconnected", 10);  // let the demo's round trip settle
    }
    dev.Stop(SIGINT, 20);
    if (std::getenv("GH_BENCH_VERBOSE")) std::fprintf(stderr, "%s\n", dev.Output().c_str());
    fs::remove_all(dir);

    double median = Median(cycles), coldMedian = Median(cold);
    std::printf("edit-to-running, live reload : median %.0f ms (min %.0f, max %.0f) over %zu edits\n",
                median, *std::min_element(cycles.begin(), cycles.end()),
                *std::max_element(cycles.begin(), cycles.end()), cycles.size());
    std::printf("edit-to-running, new process : median %.0f ms over %zu starts\n", coldMedian,
                cold.size());
    std::printf("ratio live / new process     : %.2f\n", median / coldMedian);
    std::printf("goal: live reload under %.0f ms: %s\n", kGoalMs,
                median < kGoalMs ? "met" : "NOT MET");
    return 0;
}
