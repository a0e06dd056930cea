#pragma once

#include <stdexcept>
#include <string>

namespace engine::lua {

// A script error raised to the host: the script's own message ("main.lua:3: boom") and the
// traceback of the script frames at the point of failure. what() gives both.
class LuaError : public std::runtime_error {
public:
    LuaError(const std::string& message, const std::string& traceback)
        : std::runtime_error(traceback.empty() ? message : message + "\n" + traceback),
          message_(message),
          traceback_(traceback) {}
    const std::string& Message() const { return message_; }
    const std::string& Traceback() const { return traceback_; }

private:
    std::string message_;
    std::string traceback_;
};

}  // namespace engine::lua
