#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace host {

// Names that come from outside (a version list line, a zip entry) become paths below a folder
// the host owns. A name is accepted only if it cannot reach outside that folder.
class SafePath {
public:
    // False for the empty name, an absolute name ("/x", "C:x"), a name with a ".." segment
    // (with "/" or "\" as separator), or one holding a NUL.
    static bool IsSafeRelative(std::string_view name);
    // The reason IsSafeRelative refuses `name`, for the log; empty when it is accepted.
    static std::string Refusal(std::string_view name);
    // `name` for a log line: control bytes (a NUL above all, which would end the line early)
    // written as \xNN, so a refused name shows whole.
    static std::string Printable(std::string_view name);
};

}  // namespace host
