#pragma once

namespace host {

// Every manager. Initialize runs at every "Startup" (once at boot, again after each restart),
// so it must be safe to run more than once.
class IManager {
public:
    virtual ~IManager() = default;
    virtual void Initialize() = 0;
};

}  // namespace host
