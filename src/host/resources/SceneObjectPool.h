#pragma once

#include <cstdint>
#include <memory>
#include <stack>
#include <string>

#include "engine/core/Node.h"
#include "engine/core/SceneLoader.h"

namespace host {

// A named pool of scene objects made from one template. Every object is made at construction
// and the pool never grows: an empty pool answers none.
class SceneObjectPool {
public:
    SceneObjectPool(std::string poolName, std::shared_ptr<engine::Template> poolObjectTemplate,
                    int32_t initCount, int32_t maxSize, engine::Node* pool);

    // The last object returned, activated and still under the pool root; none when empty.
    engine::Node* NextAvailableObject();
    // Accepted only under this pool's own name.
    void ReturnObjectToPool(engine::Node* po, const std::string& name);

    int32_t maxSize;
    int32_t poolSize;
    std::string poolName;
    engine::Ref<engine::Node> poolRoot;
    std::shared_ptr<engine::Template> poolObjectTemplate;
    std::stack<engine::Ref<engine::Node>> availableObjStack;

private:
    void AddObjectToPool(engine::Node* po);
};

}  // namespace host
