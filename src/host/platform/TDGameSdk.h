#pragma once

#include <string>

namespace host {

// Static front of the analytics client. The boot starts it once; the events scripts report
// arrive with the analytics service.
class TDGameSdk {
public:
    static void Init(const std::string& id, const std::string& channel);
    static bool IsStarted();
    static const std::string& Channel();
};

}  // namespace host
