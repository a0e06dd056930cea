#pragma once

#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Renderer.h"

namespace host {

// The non-UI drawables of a node and of its active descendants, which the draw-order
// components retarget together.
struct UIRenderers {
    static std::vector<engine::Renderer*> ActiveBelow(engine::Node* node) {
        std::vector<engine::Renderer*> out;
        Collect(node, out);
        return out;
    }

private:
    static void Collect(engine::Node* node, std::vector<engine::Renderer*>& out) {
        for (engine::Renderer* r : node->GetComponents<engine::Renderer>()) out.push_back(r);
        for (const auto& child : node->Children())
            if (child->GetActiveSelf() && !child->IsDestroyed()) Collect(child.get(), out);
    }
};

}  // namespace host
