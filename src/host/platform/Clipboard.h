#pragma once

#include <string>

namespace host {

// The system clipboard where a display exists (SDL's video subsystem starts), else a
// clipboard kept in this process, so headless runs and tests behave the same way every time.
// The choice is made at the first use. Main thread only.
class Clipboard {
public:
    static void SetText(const std::string& text);
    static std::string GetText();
    // Whether the system clipboard is in use.
    static bool IsSystem();
};

}  // namespace host
