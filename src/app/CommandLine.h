#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace app {

class HostSession;

// The gamehost command: `gamehost <command> [options]`; returns the process exit code.
int RunCommandLine(int argc, char** argv);

// A command line that is wrong; the command's usage follows its message.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What a tool running the host in its own process does beside it.
struct RunHooks {
    // Once the session has loaded its first scene.
    std::function<void(HostSession&)> booted;
    // Once per frame of a real-time run, on the main thread, between frames.
    std::function<void()> eachFrame;
};

// `gamehost run` with these options (the words after "run"), in this process.
int RunHostCommand(const std::vector<std::string>& options, const RunHooks& hooks);

}  // namespace app
