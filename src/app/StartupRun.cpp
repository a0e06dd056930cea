#include "app/StartupRun.h"

#include <chrono>
#include <csignal>
#include <iostream>
#include <thread>

#include "app/HostSession.h"
#include "host/core/AppFacade.h"
#include "host/startup/MainGameMgr.h"

namespace app {

namespace {

volatile std::sig_atomic_t interrupted = 0;

bool StartupSent() {
    auto* main = host::AppFacade::Instance()->GetManager<host::MainGameMgr>();
    return main && main->StartupsSent() > 0;
}

}  // namespace

int StartupRun::Run(HostSession& session, const Options& options) {
    using Clock = std::chrono::steady_clock;
    using Seconds = std::chrono::duration<double>;
    std::signal(SIGINT, [](int) { interrupted = 1; });
    std::signal(SIGTERM, [](int) { interrupted = 1; });
    engine::Engine& engine = session.GetEngine();
    const auto begin = Clock::now();
    std::optional<Clock::time_point> started;
    auto last = begin;
    while (!engine.QuitRequested()) {
        if (interrupted) return 130;
        if (options.eachFrame) options.eachFrame();
        auto frameStart = Clock::now();
        engine.Step(std::chrono::duration<float>(frameStart - last).count());
        last = frameStart;
        auto now = Clock::now();
        if (!started && StartupSent()) {
            started = now;
            if (options.onStartup) options.onStartup();
            if (options.framesAfterStartup) {
                engine.RunFixedFrames(*options.framesAfterStartup);
                return 0;
            }
        }
        if (started && Seconds(now - *started).count() >= options.afterStartup) return 0;
        if (options.timeout && Seconds(now - begin).count() >= *options.timeout) {
            std::cerr << "gamehost: the start-up did not finish within " << *options.timeout
                      << " seconds\n";
            return 3;
        }
        if (options.uncapped) {
            std::this_thread::yield();
        } else {
            std::this_thread::sleep_until(frameStart + std::chrono::duration_cast<Clock::duration>(
                                                           Seconds(engine.FixedStep())));
        }
    }
    return 0;
}

}  // namespace app
