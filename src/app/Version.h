#pragma once

#include <string>

namespace app {

// `gamehost --version`: the host's version, the script runtime's, and the backends built in,
// one per line, so that a bug report can carry all three.
std::string VersionText();

}  // namespace app
