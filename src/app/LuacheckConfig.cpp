#include "app/LuacheckConfig.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "engine/core/TypeRegistry.h"
#include "engine/io/FileUtil.h"
#include "engine/lua/LuacheckConfig.h"

extern char** environ;

namespace app {

namespace fs = std::filesystem;

namespace {

// The script functions the host calls by name, so scripts must be free to define them.
const std::vector<std::string> kScriptGlobals = {"main",    "pause",   "resume", "network",
                                                 "sdkmgr",  "langmgr", "gamemgr"};

std::optional<fs::path> FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path) return std::nullopt;
    std::string all = path;
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find(':', start);
        fs::path candidate = fs::path(all.substr(start, end - start)) / program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return std::nullopt;
}

}  // namespace

void WriteLuacheckConfig(const fs::path& file) {
    if (file.has_parent_path()) engine::file::CreateDirectories(file.parent_path());
    engine::file::WriteAtomic(file, engine::lua::GenerateLuacheckConfig(
                                        engine::TypeRegistry::Instance(), kScriptGlobals));
}

std::optional<std::string> RunLuacheck(const fs::path& config, const fs::path& folder,
                                       int* status) {
    std::optional<fs::path> luacheck = FindOnPath("luacheck");
    if (!luacheck) return std::nullopt;
    std::vector<std::string> args = {luacheck->string(), "--config", config.string(),
                                     "--codes",          "--no-color", "--quiet",
                                     folder.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, luacheck->c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    std::string out;
    if (spawned == 0) {
        char buf[4096];
        ssize_t n;
        while ((n = ::read(pipeFds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0) out.append(buf, static_cast<size_t>(n));
    }
    ::close(pipeFds[0]);
    if (spawned != 0) return std::nullopt;
    int wait = 0;
    while (::waitpid(pid, &wait, 0) < 0 && errno == EINTR) {
    }
    if (status) *status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    return out;
}

}  // namespace app
