#pragma once

#include <functional>
#include <optional>

namespace app {

class HostSession;

// Runs a booted session in real time until its start-up flow has sent "Startup" and
// `afterStartup` more seconds have passed, so that tools and tests end by themselves once the
// game's main has run.
class StartupRun {
public:
    struct Options {
        double afterStartup = 0;
        // Gives up after this many seconds in all.
        std::optional<double> timeout;
        // Frames follow one another at once instead of at the target frame rate; waits in
        // seconds still take real seconds.
        bool uncapped = false;
        // Instead of `afterStartup` seconds in real time, this many frames at the fixed step,
        // so that what follows the start-up is the same in every run.
        std::optional<int> framesAfterStartup;
        // Called once the start-up has finished, before the frames that follow it.
        std::function<void()> onStartup;
        // Called between frames of the real-time part, e.g. to watch files.
        std::function<void()> eachFrame;
    };

    // 0 once finished; 3, with a message on stderr, when the time-out came first; 130 when
    // interrupted.
    static int Run(HostSession& session, const Options& options);
};

}  // namespace app
