#pragma once

#include "engine/core/Component.h"

namespace engine {

class Node;

// Fades, disables or makes click-through a whole subtree: the alphas of the groups on a node
// and above it multiply; a group that is not interactable disables the selectables below it,
// and one that does not block raycasts lets pointer hits pass through its graphics. A group
// with ignoreParentGroups stops the walk upwards.
class CanvasGroup : public Behaviour {
    GH_TYPE_BODY(CanvasGroup)

public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    static float AlphaOf(const Node* node);
    static bool InteractableAt(const Node* node);
    static bool BlocksRaycastsAt(const Node* node);
};

}  // namespace engine
