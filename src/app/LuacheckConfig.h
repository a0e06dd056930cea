#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace app {

// Writes the luacheck configuration for game scripts run by this host (replacing the file in
// one step). Throws std::runtime_error naming the file when it cannot be written.
void WriteLuacheckConfig(const std::filesystem::path& file);

// Runs luacheck on the scripts under `folder` with that configuration, when luacheck is
// installed; gives its report (empty when it found nothing), or nothing when it is missing.
std::optional<std::string> RunLuacheck(const std::filesystem::path& config,
                                       const std::filesystem::path& folder, int* status = nullptr);

}  // namespace app
