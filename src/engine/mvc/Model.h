#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/mvc/Proxy.h"

namespace engine::mvc {

class Facade;

// The facade's registry of proxies by name.
class Model {
public:
    explicit Model(Facade& facade) : facade_(facade) {}
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    // A proxy under a name already taken replaces the old one, which gets OnRemove before the
    // new one gets OnRegister: whatever the old one holds is released the same way as on
    // RemoveProxy. Registering the same proxy again changes nothing.
    void RegisterProxy(std::shared_ptr<Proxy> proxy);
    std::shared_ptr<Proxy> RetrieveProxy(const std::string& name) const;
    // Returns the removed proxy, or null when none had the name.
    std::shared_ptr<Proxy> RemoveProxy(const std::string& name);
    bool HasProxy(const std::string& name) const { return proxies_.contains(name); }

private:
    Facade& facade_;
    std::unordered_map<std::string, std::shared_ptr<Proxy>> proxies_;
};

}  // namespace engine::mvc
