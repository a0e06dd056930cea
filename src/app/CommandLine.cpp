#include "app/CommandLine.h"

#include <cstdio>

namespace app {

int RunCommandLine(int argc, char** argv) {
    std::fprintf(stderr, "usage: gamehost run --package DIR [--data DIR]\n");
    return 2;
}

}  // namespace app
