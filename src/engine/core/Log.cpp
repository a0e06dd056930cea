/*
 * Sends each message to standard error, to listeners on the writing thread, and to a queue that
 * DispatchQueued later hands to the main-thread listeners. One recursive mutex guards both
 * listener maps, the queue and the id counter; the console settings are atomics, changed without
 * it. Messages are queued only while a main-thread listener is registered, so those written with
 * none registered never reach one added later.
 */
#include "engine/core/Log.h"

#include <atomic>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>

namespace engine {
namespace {

struct LogState {
    // Recursive, so a threaded listener that logs does not deadlock its own thread.
    std::recursive_mutex mutex;
    std::map<int, Log::Listener> threaded;
    std::map<int, Log::Listener> mainThread;
    std::deque<std::pair<LogLevel, std::string>> queue;
    // Shared by both maps, so an id belongs to one listener and RemoveListener can try both.
    int nextId = 1;
    std::atomic<int> consoleLevel{static_cast<int>(LogLevel::Info)};
    std::atomic<bool> consoleEnabled{true};
};

LogState& State() {
    static LogState* state = new LogState;  // outlives static destructors that still log
    return *state;
}

// A main-thread listener that never drains must not grow the queue without bound.
constexpr size_t kMaxQueued = 10000;

}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
        case LogLevel::Exception:
            return "exception";
    }
    return "?";
}

void Log::Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    // The view may lack the terminating null that %s needs.
    std::string text(message);
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (s.consoleEnabled && static_cast<int>(level) >= s.consoleLevel) {
        std::fprintf(stderr, "[%s] %s\n", LogLevelName(level), text.c_str());
        std::fflush(stderr);
    }
    // Runs under the lock, so a slow listener here holds up writers on other threads.
    for (auto& [id, listener] : s.threaded) listener(level, text);
    if (!s.mainThread.empty()) {
        if (s.queue.size() >= kMaxQueued) s.queue.pop_front();
        s.queue.emplace_back(level, std::move(text));
    }
}

int Log::AddThreadedListener(Listener listener) {
    LogState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.threaded[s.nextId] = std::move(listener);
    return s.nextId++;
}

int Log::AddMainThreadListener(Listener listener) {
    LogState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.mainThread[s.nextId] = std::move(listener);
    return s.nextId++;
}

void Log::RemoveListener(int id) {
    LogState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.threaded.erase(id);
    s.mainThread.erase(id);
    // Otherwise a main-thread listener added later would receive leftovers from before it was
    // registered.
    if (s.mainThread.empty()) s.queue.clear();
}

void Log::DispatchQueued() {
    LogState& s = State();
    std::deque<std::pair<LogLevel, std::string>> batch;
    std::map<int, Listener> listeners;
    {
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        if (s.queue.empty()) return;
        // What the listeners log lands in the emptied queue and waits for the next call, so
        // logging from a listener cannot prolong this loop.
        batch.swap(s.queue);
        // A copy, so a listener removed during the batch still gets the rest of it.
        listeners = s.mainThread;
    }
    // Listeners run unlocked so that they may log themselves.
    for (auto& [level, text] : batch)
        for (auto& [id, listener] : listeners) listener(level, text);
}

void Log::SetConsoleLevel(LogLevel level) {
    State().consoleLevel = static_cast<int>(level);
}
void Log::SetConsoleEnabled(bool enabled) {
    State().consoleEnabled = enabled;
}

}  // namespace engine
