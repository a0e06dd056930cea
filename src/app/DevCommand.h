#pragma once

namespace app {

// `gamehost dev SRC [--watch] [--data DIR] [run options]`: packs, serves and runs a content
// tree in one step and, with --watch, reloads it in the running host as it changes. Throws
// UsageError for a bad command line.
int Dev(int argc, char** argv);

}  // namespace app
