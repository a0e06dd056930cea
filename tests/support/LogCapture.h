/*
 * Records engine log lines for a test to inspect. The constructor registers a listener that
 * appends to a list, the queries search that list, and the destructor removes the listener.
 */
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace testsupport {

using LogLine = std::pair<engine::LogLevel, std::string>;

// Everything the engine log receives, from any thread, while it lives.
class LogCapture {
public:
    LogCapture()
        : id_(engine::Log::AddThreadedListener(
              [this](engine::LogLevel level, const std::string& text) {
                  lines.emplace_back(level, text);
              })) {}
    ~LogCapture() { engine::Log::RemoveListener(id_); }
    // The listener holds this object's address and the id is removed once, so copying is ruled
    // out.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Texts(engine::LogLevel level) const {
        std::vector<std::string> out;
        for (const auto& [l, text] : lines)
            if (l == level) out.push_back(text);
        return out;
    }
    // Matches the whole text, not a part of it, at whatever level.
    bool Has(const std::string& text) const {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const LogLine& line) { return line.second == text; });
    }

    std::vector<LogLine> lines;

private:
    int id_;
};

}  // namespace testsupport
