#pragma once

#include <any>
#include <string>

namespace engine::mvc {

// What observers, mediators and commands receive. The body is whatever the sender attached;
// an empty body means the sender attached none.
class INotification {
public:
    virtual ~INotification() = default;

    virtual const std::string& GetName() const = 0;
    virtual const std::any& GetBody() const = 0;
    virtual const std::string& GetType() const = 0;

    // Null when the body is empty or holds another type, so a handler can test and read in
    // one step.
    template <class T>
    const T* GetBodyAs() const {
        return std::any_cast<T>(&GetBody());
    }
};

}  // namespace engine::mvc
