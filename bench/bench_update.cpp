// The update path against the tools a person would use instead, each measured in the same run
// on the same files from a warm page cache:
//   - an update of 500 files (200 MiB, one of them 100 MiB)       vs curl fetching the URLs
//   - a repair pass that digests every cached file                 vs md5sum over the files
//   - the first start's extraction of the packaged files           vs cp
//   - unzipping a 200 MiB archive                                  vs unzip -q
//   - at the normal frame rate, 500 files of 2 KB and 10 of 10 MiB from a server that holds
//     every answer back 20 ms                        vs curl --parallel --parallel-max 8
// The host's figures are whole runs of the gamehost executable; "net" subtracts a run that
// has nothing to do, so that the boot itself (scripts, bundles) is not charged to the copy
// loop. Also prints the host's peak resident memory during the update. Figures only; the goals
// are reported, never enforced.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "app/ContentPacker.h"
#include "app/StaticServer.h"
#include "engine/io/FileUtil.h"
#include "host/util/Util.h"
#include "host/util/Zip.h"
#include "BenchGoal.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 500;
constexpr uint64_t kTotalBytes = uint64_t{200} << 20;
constexpr int kRuns = 3;

struct Outcome {
    double seconds = 0;
    long peakKiB = 0;
    int status = -1;
};

Outcome Spawn(const std::vector<std::string>& args) {
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    auto begin = std::chrono::steady_clock::now();
    pid_t pid = 0;
    Outcome out;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return out;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    out.peakKiB = usage.ru_maxrss;
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    posix_spawn_file_actions_destroy(&actions);
    return out;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs `prepare` (untimed) then `run`, kRuns times; the median seconds. Dirty pages left by the
// step before are written out first, so each run starts from the same quiet disk.
double Measure(const std::function<void()>& prepare, const std::function<double()>& run) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        prepare();
        ::sync();
        times.push_back(run());
    }
    return Median(times);
}

double Timed(const std::function<void()>& fn) {
    auto begin = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

std::string Noise(size_t size, std::mt19937& random) {
    std::string text(size, ' ');
    for (char& c : text) c = static_cast<char>('a' + random() % 26);
    return text;
}

void CopyTree(const fs::path& from, const fs::path& to) {
    fs::remove_all(to);
    fs::copy(from, to, fs::copy_options::recursive);
}

void PointAt(const fs::path& package, const std::string& baseUrl) {
    fs::path setting = package / "assets" / "GameSetting.xml";
    std::string text = engine::file::ReadText(setting);
    text = std::regex_replace(text, std::regex(R"(server="[^"]*")"), "server=\"" + baseUrl + "\"");
    engine::file::WriteAtomic(setting, text);
}

void Report(const char* what, double ours, double theirs, const char* tool, double goal) {
    bench::ReportGoal(std::string(what) + " vs " + tool + " (time)", bench::Figure(ours, "s"),
                      bench::Figure(theirs, "s"), ours / theirs, bench::Wants::AtMost, goal);
}

// A spawned child starts with this process's peak resident size as its own, which would charge
// the files generated here to the host; "5" resets the peak to what is resident now.
void ResetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

class Bench {
public:
    Bench() {
        work_ = fs::temp_directory_path() / ("gh-bench-update-" + std::to_string(::getpid()));
        fs::remove_all(work_);
        exe_ =
            (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "gamehost").string();
    }
    ~Bench() { fs::remove_all(work_); }

    void Run() {
        Prepare();
        app::StaticServer server(work_ / "packed" / "server");
        server.Start("127.0.0.1", 0);
        PointAt(work_ / "packed" / "package", server.BaseUrl());
        PointAt(work_ / "extract-package", server.BaseUrl());
        std::printf("%d files, %llu MiB, medians of %d runs\n", kFiles,
                    static_cast<unsigned long long>(kTotalBytes >> 20), kRuns);
        UpdateAndRepair();
        Extraction();
        Unzip();
        server.Stop();
        DistantServer();
    }

private:
    fs::path Game() { return work_ / "packed" / "server" / "res" / "android"; }

    // The packed fixture game, and 500 more files on the server that the package lacks.
    void Prepare() {
        app::ContentPacker::Options pack;
        pack.source = fs::path(GH_SOURCE_DIR) / "tests" / "fixtures" / "content";
        pack.out = work_ / "packed";
        app::ContentPacker(pack).Run();
        std::mt19937 random(7);
        fs::create_directories(work_ / "files");
        std::string list = engine::file::ReadText(Game() / "filever.txt");
        // One file holds half of the total, so the peak memory shows whether bodies stream.
        uint64_t left = kTotalBytes;
        for (int i = 0; i < kFiles; ++i) {
            uint64_t share = (kTotalBytes / 2) / (kFiles - 1);
            uint64_t size = i == 0 ? kTotalBytes / 2 : share / 2 + random() % share;
            if (i + 1 == kFiles) size = left;
            size = std::min(size, left);
            left -= size;
            std::string name = "f" + std::to_string(i) + ".bytes";
            std::string data = Noise(size, random);
            engine::file::WriteAtomic(work_ / "files" / name, data);
            fs::create_hard_link(work_ / "files" / name, Game() / name);
            list += name + "|" + host::Util::MD5(data) + "|" + std::to_string(size) + "\n";
            names_.push_back(name);
        }
        // The start-up as it is before the update: extracted and current without the files.
        engine::file::WriteAtomic(work_ / "filever-before.txt",
                                  engine::file::ReadText(Game() / "filever.txt"));
        engine::file::WriteAtomic(Game() / "filever.txt", list);

        CopyTree(work_ / "packed" / "package", work_ / "extract-package");
        fs::path res = work_ / "extract-package" / "assets" / "ResFiles";
        for (const auto& name : names_) fs::create_hard_link(work_ / "files" / name, res / name);
        engine::file::WriteAtomic(res / "filever.txt", list);
    }

    std::vector<std::string> Host(const fs::path& package, const fs::path& data,
                                  bool uncapped = true) {
        std::vector<std::string> args = {exe_,
                                         "run",
                                         "--package",
                                         package.string(),
                                         "--data",
                                         data.string(),
                                         "--exit-after-startup",
                                         "0",
                                         "--timeout",
                                         "300"};
        if (uncapped) args.push_back("--uncapped");
        return args;
    }

    // Many small files are where a client that waits on its frames, or on each answer in
    // turn, loses to one that keeps several requests going.
    void DistantServer() {
        fs::path root = work_ / "distant";
        CopyTree(work_ / "packed", root);
        fs::path game = root / "server" / "res" / "android";
        std::string before = engine::file::ReadText(work_ / "filever-before.txt");
        std::string list = before;
        std::mt19937 random(11);
        std::vector<std::string> names;
        for (int i = 0; i < 510; ++i) {
            size_t size = i < 500 ? 2048 : size_t{10} << 20;
            std::string name = "d" + std::to_string(i) + ".bytes";
            std::string data = Noise(size, random);
            engine::file::WriteAtomic(game / name, data);
            list += name + "|" + host::Util::MD5(data) + "|" + std::to_string(size) + "\n";
            names.push_back(name);
        }
        app::StaticServer server(root / "server");
        server.Start("127.0.0.1", 0);
        fs::path package = root / "package";
        PointAt(package, server.BaseUrl());
        // The first start, before the server had the files.
        engine::file::WriteAtomic(game / "filever.txt", before);
        Spawn(Host(package, root / "snapshot"));
        engine::file::WriteAtomic(game / "filever.txt", list);
        server.SetDelay(std::chrono::milliseconds(20));

        fs::path data = root / "data";
        double ours = Measure([&] { CopyTree(root / "snapshot", data); },
                              [&] { return Spawn(Host(package, data, false)).seconds; });
        double idle = Measure([] {}, [&] { return Spawn(Host(package, data, false)).seconds; });
        fs::path out = root / "curl-out";
        std::string config;
        for (const auto& name : names)
            config += "url = \"" + server.BaseUrl() + "res/android/" + name +
                      "?r=1\"\noutput = \"" + (out / name).string() + "\"\n";
        engine::file::WriteAtomic(root / "curl.cfg", config);
        double curl = Measure(
            [&] {
                fs::remove_all(out);
                fs::create_directories(out);
            },
            [&] {
                return Spawn({"curl", "-s", "--parallel", "--parallel-max", "8", "-K",
                              (root / "curl.cfg").string()})
                    .seconds;
            });
        std::printf("500 x 2 KB + 10 x 10 MiB, 20 ms a response, at the normal frame rate\n");
        Report("update, whole run", ours, curl, "curl -Z", 1.5);
        Report("update, net of an idle start", ours - idle, curl, "curl -Z", 1.5);
    }

    // A data folder as the first start leaves it, before the server had the 500 files.
    void Snapshot() {
        fs::path data = work_ / "snapshot";
        std::string full = engine::file::ReadText(Game() / "filever.txt");
        engine::file::WriteAtomic(Game() / "filever.txt",
                                  engine::file::ReadText(work_ / "filever-before.txt"));
        Spawn(Host(work_ / "packed" / "package", data));
        engine::file::WriteAtomic(Game() / "filever.txt", full);
    }

    void UpdateAndRepair() {
        Snapshot();
        ResetPeakMemory();
        fs::path data = work_ / "data";
        long peak = 0;
        double update = Measure([&] { CopyTree(work_ / "snapshot", data); },
                                [&] {
                                    Outcome o = Spawn(Host(work_ / "packed" / "package", data));
                                    peak = std::max(peak, o.peakKiB);
                                    return o.seconds;
                                });
        double idle =
            Measure([] {}, [&] { return Spawn(Host(work_ / "packed" / "package", data)).seconds; });
        fs::path out = work_ / "curl-out";
        std::string config;
        for (const auto& name : names_)
            config += "url = \"" + std::string("http://127.0.0.1:") + Port() + "/res/android/" +
                      name + "?r=1\"\noutput = \"" + (out / name).string() + "\"\n";
        engine::file::WriteAtomic(work_ / "curl.cfg", config);
        double curl = Measure(
            [&] {
                fs::remove_all(out);
                fs::create_directories(out);
            },
            [&] {
                return Spawn({"curl", "-s", "-K", (work_ / "curl.cfg").string()}).seconds;
            });
        Report("update, whole run", update, curl, "curl", 1.15);
        Report("update, net of an idle start", update - idle, curl, "curl", 1.15);
        bench::ReportGoal("peak memory of the update vs 64 MiB", bench::Figure(peak / 1024.0, "MiB"),
                          "64 MiB", peak / 1024.0 / 64, bench::Wants::AtMost, 1.0);

        std::vector<std::string> md5 = {"md5sum"};
        for (const auto& name : names_) md5.push_back((data / "cache" / name).string());
        double repair = Measure(
            [&] {
                fs::remove(data / "cache" / "filever.txt");
                fs::remove(data / "cache" / "configver.txt");
            },
            [&] { return Spawn(Host(work_ / "packed" / "package", data)).seconds; });
        double sum = Measure([] {}, [&] { return Spawn(md5).seconds; });
        Report("repair, whole run", repair, sum, "md5sum", 1.1);
        Report("repair, net of an idle start", repair - idle, sum, "md5sum", 1.1);
        idle_ = idle;
    }

    void Extraction() {
        fs::path data = work_ / "extract-data";
        double ours = Measure([&] { fs::remove_all(data); },
                              [&] { return Spawn(Host(work_ / "extract-package", data)).seconds; });
        fs::path res = work_ / "extract-package" / "assets" / "ResFiles";
        fs::path out = work_ / "cp-out";
        double cp = Measure(
            [&] {
                fs::remove_all(out);
                fs::create_directories(out);
            },
            [&] {
                return Spawn({"sh", "-c", "cp " + res.string() + "/* " + out.string()}).seconds;
            });
        Report("extraction, whole run", ours, cp, "cp", 1.2);
        Report("extraction, net of an idle start", ours - idle_, cp, "cp", 1.2);
    }

    void Unzip() {
        fs::path archive = work_ / "files.zip";
        int error = 0;
        zip_t* z = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        for (const auto& name : names_) {
            zip_source_t* src = zip_source_file(z, (work_ / "files" / name).c_str(), 0, -1);
            zip_int64_t index = zip_file_add(z, name.c_str(), src, 0);
            zip_set_file_compression(z, index, ZIP_CM_DEFLATE, 1);
        }
        zip_close(z);
        fs::path out = work_ / "unzip-out";
        auto clean = [&] {
            fs::remove_all(out);
            fs::create_directories(out);
        };
        double ours = Measure(clean, [&] {
            return Timed([&] { host::Zip::UnZipDirectory(archive, out.string() + "/", {}, 2048); });
        });
        double theirs = Measure(clean, [&] {
            return Spawn({"unzip", "-q", "-o", archive.string(), "-d", out.string()}).seconds;
        });
        Report("unzip of the 200 MiB archive", ours, theirs, "unzip -q", 1.2);
    }

    std::string Port() {
        std::string text =
            engine::file::ReadText(work_ / "packed" / "package" / "assets" / "GameSetting.xml");
        std::smatch m;
        std::regex_search(text, m, std::regex(R"(127\.0\.0\.1:(\d+))"));
        return m[1].str();
    }

    fs::path work_;
    std::string exe_;
    std::vector<std::string> names_;
    double idle_ = 0;
};

}  // namespace

int main() {
    Bench().Run();
    return 0;
}
