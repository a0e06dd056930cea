#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace engine {

// A change notification of a UI control: listeners are called in the order they were added.
// Invoking works on a copy so that a listener may add or remove listeners.
template <class... A>
class UIEvent {
public:
    using Listener = std::function<void(A...)>;
    int AddListener(Listener listener) {
        listeners_.push_back({nextId_, std::move(listener)});
        return nextId_++;
    }
    void RemoveListener(int id) {
        std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    void Invoke(A... args) const {
        auto copy = listeners_;
        for (auto& l : copy) l.second(args...);
    }
    size_t ListenerCount() const { return listeners_.size(); }

private:
    std::vector<std::pair<int, Listener>> listeners_;
    int nextId_ = 1;
};

}  // namespace engine
