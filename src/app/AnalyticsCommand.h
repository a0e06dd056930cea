#pragma once

#include <iosfwd>

namespace app {

// `gamehost analytics --dump [--data DIR]`: lists the analytics events stored in the data
// folder and not yet delivered, oldest first, one a line. Throws std::runtime_error for bad
// arguments or a store that cannot be read.
int AnalyticsCommand(int argc, char** argv, std::ostream& out);

}  // namespace app
