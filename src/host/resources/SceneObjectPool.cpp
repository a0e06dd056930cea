/*
 * Fills a stack with deactivated nodes made from one template and lends them out, last in, first
 * out. The constructor and ReturnObjectToPool both park nodes through AddObjectToPool, while
 * NextAvailableObject pops one and activates it. A node on loan is not tracked here: it comes back
 * only when its borrower returns it under the pool's name.
 */
#include "host/resources/SceneObjectPool.h"

#include <stdexcept>

#include <utility>

#include "engine/core/Log.h"

namespace host {

SceneObjectPool::SceneObjectPool(std::string poolName,
                                 std::shared_ptr<engine::Template> poolObjectTemplate,
                                 int32_t initCount, int32_t maxSize, engine::Node* pool)
    : maxSize(maxSize),
      poolSize(initCount),
      poolName(std::move(poolName)),
      poolRoot(pool),
      poolObjectTemplate(std::move(poolObjectTemplate)) {
    // Read through `this->` because the parameter of the same name has already been moved from and
    // is empty by now.
    if (!this->poolObjectTemplate)
        throw std::invalid_argument("pool '" + this->poolName + "' needs a template to make its objects from");
    // An initCount of zero or less makes no objects and leaves the pool empty.
    for (int32_t i = 0; i < initCount; ++i)
        AddObjectToPool(this->poolObjectTemplate->Instantiate(pool));
}

void SceneObjectPool::AddObjectToPool(engine::Node* po) {
    po->SetActive(false);
    availableObjStack.push(po);
    po->SetParent(poolRoot.Get());
}

engine::Node* SceneObjectPool::NextAvailableObject() {
    // An object destroyed while it waited in the pool cannot be handed out again.
    while (!availableObjStack.empty() && !availableObjStack.top()) availableObjStack.pop();
    if (availableObjStack.empty()) {
        engine::Log::Warning("No object available & cannot grow pool: " + poolName);
        return nullptr;
    }
    engine::Node* po = availableObjStack.top().Get();
    availableObjStack.pop();
    po->SetActive(true);
    return po;
}

void SceneObjectPool::ReturnObjectToPool(engine::Node* po, const std::string& name) {
    if (name != poolName) {
        engine::Log::Error("Trying to add object to incorrect pool " + poolName + " ");
        return;
    }
    // A destroyed object reads as none: there is nothing left to take back.
    if (!po || po->IsDestroyed()) return;
    AddObjectToPool(po);
}

}  // namespace host
