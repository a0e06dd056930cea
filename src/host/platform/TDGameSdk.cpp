#include "host/platform/TDGameSdk.h"

#include "host/util/Util.h"

namespace host {
namespace {
struct State {
    bool started = false;
    std::string channel;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

void TDGameSdk::Init(const std::string& id, const std::string& channel) {
    // The application key is a build secret: it is held, never logged.
    if (id.empty()) Util::LogWarning("analytics started without an application key");
    S().started = true;
    S().channel = channel;
}

bool TDGameSdk::IsStarted() {
    return S().started;
}
const std::string& TDGameSdk::Channel() {
    return S().channel;
}

}  // namespace host
