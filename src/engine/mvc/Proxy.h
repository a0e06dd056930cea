#pragma once

#include <any>
#include <string>

#include "engine/mvc/Notifier.h"

namespace engine::mvc {

// A named piece of the model: holds data and tells the rest of the application about changes
// through notifications.
class Proxy : public Notifier {
public:
    explicit Proxy(std::string name, std::any data = {});

    const std::string& GetProxyName() const { return name_; }

    const std::any& GetData() const { return data_; }
    void SetData(std::any data);
    // Throws std::bad_any_cast when the data is not a T.
    template <class T>
    T GetDataAs() const {
        return std::any_cast<T>(data_);
    }

    virtual void OnRegister() {}
    virtual void OnRemove() {}

private:
    std::string name_;
    std::any data_;
};

}  // namespace engine::mvc
