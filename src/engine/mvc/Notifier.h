#pragma once

#include <any>
#include <string>

namespace engine::mvc {

class Facade;

// Base of everything that sends notifications: commands, mediators and proxies. Each talks to
// the facade that took it in (by registering it, or by running it as a command), so that
// independent facades in tests and tools never reach into one another. One that no facade has
// taken in yet talks to the process instance.
class Notifier {
public:
    virtual ~Notifier() = default;

    void SendNotification(const std::string& name, std::any body = {},
                          const std::string& type = {});

    // Called by the facade's cores before the notifier's first hook runs.
    void InitializeNotifier(Facade& facade) { facade_ = &facade; }

protected:
    Facade& GetFacade() const;

private:
    Facade* facade_ = nullptr;
};

}  // namespace engine::mvc
