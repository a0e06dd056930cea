#pragma once

namespace app {

// The gamehost command: `gamehost <command> [options]`; returns the process exit code.
int RunCommandLine(int argc, char** argv);

}  // namespace app
