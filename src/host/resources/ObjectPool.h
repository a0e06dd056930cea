#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stack>
#include <stdexcept>
#include <utility>

#include "engine/core/Log.h"

namespace host {

// A pool of plain objects that the caller makes and hands in; the pool itself never creates
// one, so getting from an empty pool is the caller's mistake.
template <class T>
class ObjectPool {
public:
    using Element = std::shared_ptr<T>;
    using Action = std::function<void(const Element&)>;

    ObjectPool(Action actionOnGet, Action actionOnRelease)
        : m_ActionOnGet(std::move(actionOnGet)), m_ActionOnRelease(std::move(actionOnRelease)) {}

    // Nothing is ever made by the pool, so nothing is counted as made.
    int32_t countAll() const { return 0; }
    int32_t countActive() const { return countAll() - countInactive(); }
    int32_t countInactive() const { return static_cast<int32_t>(m_Stack.size()); }

    Element Get() {
        if (m_Stack.empty())
            throw std::logic_error(
                "Get from an empty object pool: the pool never creates elements, release one "
                "into it first");
        Element element = std::move(m_Stack.top());
        m_Stack.pop();
        if (m_ActionOnGet) m_ActionOnGet(element);
        return element;
    }

    void Release(Element element) {
        // Only the latest release is checked: a deeper search would cost a walk per release
        // for a mistake that is nearly always an immediate double release.
        if (!m_Stack.empty() && m_Stack.top() == element)
            engine::Log::Error(
                "Internal error. Trying to destroy object that is already released to pool.");
        if (m_ActionOnRelease) m_ActionOnRelease(element);
        m_Stack.push(std::move(element));
    }

private:
    std::stack<Element> m_Stack;
    Action m_ActionOnGet;
    Action m_ActionOnRelease;
};

}  // namespace host
