#include "app/Demo.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/DevTree.h"

extern char** environ;

namespace app {

namespace fs = std::filesystem;

namespace {

volatile std::sig_atomic_t hostPid = 0;

// An interrupt meant for the demo reaches the host it runs, which ends in good order; the demo
// then cleans up after both.
void ForwardToHost(int signal) {
    if (hostPid > 0) ::kill(static_cast<pid_t>(hostPid), signal);
}

// In a window the last start stays until the window is closed, so that the list can be
// scrolled; otherwise every start ends shortly after the demo's main has reported.
int RunHost(const fs::path& package, const fs::path& data, bool window, bool last) {
    std::vector<std::string> args = {"gamehost", "run",         "--package", package.string(),
                                     "--data",   data.string(), "--progress"};
    if (window) args.push_back("--window");
    args.insert(args.end(), {"--exit-after-startup", window && last ? "31536000" : "1.5"});
    if (!window) args.insert(args.end(), {"--timeout", "60"});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start the host from /proc/self/exe");
    hostPid = pid;
    struct sigaction forward {};
    forward.sa_handler = ForwardToHost;
    struct sigaction oldInt {
    }, oldTerm{};
    ::sigaction(SIGINT, &forward, &oldInt);
    ::sigaction(SIGTERM, &forward, &oldTerm);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ::sigaction(SIGINT, &oldInt, nullptr);
    ::sigaction(SIGTERM, &oldTerm, nullptr);
    hostPid = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int Demo(bool window) {
    fs::path source = fs::path(GH_EXAMPLES_DIR) / "demo";
    fs::path work = fs::temp_directory_path() / ("gamehost-demo-" + std::to_string(::getpid()));
    fs::remove_all(work);
    std::cerr << "gamehost demo: packing " << source.string() << "\n";
    PackTree(source, work / "v1", false);
    // The second version changes one text, so the second start downloads exactly its bundle.
    fs::copy(source, work / "src2", fs::copy_options::recursive);
    std::ofstream(work / "src2" / "assets" / "texts" / "greeting.txt", std::ios::app)
        << " (updated from the resource server)";
    PackTree(work / "src2", work / "v2", false);

    DevServices services;
    if (auto key = ReadDevSettings(source).gameServerKey) {
        uint16_t port = services.StartGameServer();
        for (const char* version : {"v1", "v2"})
            AnnounceInConfig(work / version / "server", *key, "127.0.0.1:" + std::to_string(port));
        std::cerr << "gamehost demo: game server at 127.0.0.1:" << port << "\n";
    }
    services.Serve(work / "v1" / "server");
    PointAt(work / "v1" / "package", services.BaseUrl());
    std::cerr << "gamehost demo: serving " << (work / "v1" / "server").string() << " at "
              << services.BaseUrl() << "\n";

    std::cerr << "gamehost demo: first start: extract the packaged resources, check versions\n";
    int status = RunHost(work / "v1" / "package", work / "data", window, false);
    if (status == 0) {
        services.SetRoot(work / "v2" / "server");
        std::cerr << "gamehost demo: the server now holds a changed bundle; second start\n";
        status = RunHost(work / "v1" / "package", work / "data", window, true);
    }
    services.Stop();
    fs::remove_all(work);
    if (status == 0) std::cerr << "gamehost demo: done\n";
    return status;
}

}  // namespace app
