#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// Exception: an error that escaped a script or a component hook, reported where it was caught.
enum class LogLevel { Info, Warning, Error, Exception };

const char* LogLevelName(LogLevel level);

// The platform log. Safe to call from any thread: writes are serialised, and listeners that
// must run on the main thread get their messages from a queue the frame loop drains.
class Log {
public:
    using Listener = std::function<void(LogLevel, const std::string&)>;

    static void Write(LogLevel level, std::string_view message);
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }
    static void Exception(std::string_view message) { Write(LogLevel::Exception, message); }

    // Called on the writing thread, one message at a time.
    static int AddThreadedListener(Listener listener);
    // Called on the main thread from DispatchQueued, in the order the messages were written.
    static int AddMainThreadListener(Listener listener);
    static void RemoveListener(int id);
    static void DispatchQueued();

    // Messages below this level are not printed to standard error (listeners still get them).
    static void SetConsoleLevel(LogLevel level);
    static void SetConsoleEnabled(bool enabled);
};

}  // namespace engine
