#pragma once

namespace engine {

// Anything a frame task can wait on that finishes on its own, such as a web request.
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    virtual bool IsDone() const = 0;
};

}  // namespace engine
