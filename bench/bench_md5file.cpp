// Side-by-side throughput of Util::MD5File and the system's md5sum on one 256 MiB file, both
// from a warm page cache, so the figure compares digest loops rather than disks. The version
// check digests every downloaded bundle, so this loop sits on the update path.
//
// Prints figures only; the goal (ours/md5sum >= 0.9) is reported, never enforced.
#include <sys/resource.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "host/util/Util.h"
#include "BenchGoal.h"
#include "ChildOutput.h"

namespace {

constexpr std::size_t kFileBytes = std::size_t{256} << 20;
constexpr int kRuns = 3;
constexpr double kGoal = 0.9;

bool WriteTestFile(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::mt19937_64 gen(42);
    std::vector<uint64_t> chunk((std::size_t{1} << 20) / sizeof(uint64_t));
    bool ok = true;
    for (std::size_t done = 0; ok && done < kFileBytes; done += chunk.size() * sizeof(uint64_t)) {
        for (uint64_t& w : chunk) w = gen();
        ok = std::fwrite(chunk.data(), sizeof(uint64_t), chunk.size(), f) == chunk.size();
    }
    return std::fclose(f) == 0 && ok;
}

// Reads the file once so that both contenders start from the page cache.
void WarmCache(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return;
    std::vector<char> buf(std::size_t{1} << 20);
    while (::read(fd, buf.data(), buf.size()) > 0) {
    }
    ::close(fd);
}

// Runs md5sum on the file and returns the digest it printed, or "" on failure.
std::string RunMd5sum(const std::string& path) {
    std::optional<std::string> out = bench::ChildOutput("md5sum", {path});
    if (!out) return "";
    return out->substr(0, out->find(' '));
}

// Best of kRuns, in MiB/s; `digest` receives the last result for cross-checking.
double BestMiBps(const std::function<std::string()>& run, std::string& digest) {
    double best = 0;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = std::chrono::steady_clock::now();
        digest = run();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::max(best, static_cast<double>(kFileBytes >> 20) / took.count());
    }
    return best;
}

}  // namespace

long PeakRssKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int main() {
    std::string dir = (std::filesystem::temp_directory_path() / "gh-md5bench-XXXXXX").string();
    if (!::mkdtemp(dir.data())) {
        std::perror("mkdtemp");
        return 0;
    }
    const std::string file = dir + "/data.bin";
    if (!WriteTestFile(file)) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        std::filesystem::remove_all(dir);
        return 0;
    }
    WarmCache(file);

    std::string ours, theirs;
    double oursMiBps = 0;
    long rssBeforeKiB = PeakRssKiB();
    try {
        oursMiBps = BestMiBps([&] { return host::Util::MD5File(file); }, ours);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "MD5File failed: %s\n", e.what());
    }
    long rssGrowthKiB = PeakRssKiB() - rssBeforeKiB;
    const double md5sumMiBps = BestMiBps([&] { return RunMd5sum(file); }, theirs);
    std::filesystem::remove_all(dir);

    std::printf("file           %zu MiB, best of %d, warm page cache\n", kFileBytes >> 20, kRuns);
    std::printf("Util::MD5File  %8.1f MiB/s  %s\n", oursMiBps, ours.c_str());
    std::printf("peak memory growth while digesting: %ld KiB\n", rssGrowthKiB);
    if (theirs.empty()) {
        std::printf("md5sum         unavailable\n");
        return 0;
    }
    std::printf("md5sum         %8.1f MiB/s  %s\n", md5sumMiBps, theirs.c_str());
    if (ours != theirs) std::printf("WARNING: digests differ\n");
    bench::ReportGoal("MD5File of 256 MiB vs md5sum (speed)", bench::Figure(oursMiBps, "MiB/s"),
                      bench::Figure(md5sumMiBps, "MiB/s"), oursMiBps / md5sumMiBps,
                      bench::Wants::AtLeast, kGoal);
    return 0;
}
