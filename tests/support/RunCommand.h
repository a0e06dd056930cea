#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace testsupport {

// Runs a shell command and gives its output, standard error included; `status` gets the exit
// code, or -1 when the command could not be started.
inline std::string RunCommand(const std::string& command, int* status) {
    *status = -1;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    std::string out;
    if (!pipe) return out;
    char buf[4096];
    while (size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    *status = WEXITSTATUS(::pclose(pipe));
    return out;
}

}  // namespace testsupport
