#pragma once

#include <string>
#include <utility>
#include <vector>

namespace app {

// `gamehost new DIR`. Throws UsageError for a bad command line and std::runtime_error naming
// the folder when it holds files already (nothing is overwritten).
int NewGame(int argc, char** argv);

// The skeleton's files by relative path, compiled in.
const std::vector<std::pair<std::string, std::string>>& NewGameFiles();

}  // namespace app
