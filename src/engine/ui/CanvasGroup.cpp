/*
 * Works out the combined effect of the canvas groups on a node and above it. The three queries
 * share one upward walk, ForGroups, and differ only in what their callback gathers and when it
 * stops; with no enabled group they give alpha 1 and true.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/Node.h"

namespace engine {

GH_TYPE(CanvasGroup, "CanvasGroup") {
    t.Namespace("engine");
    t.Base<Behaviour>().Component();
    t.Field("alpha", &CanvasGroup::alpha);
    t.Field("interactable", &CanvasGroup::interactable);
    t.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    t.Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

namespace {

template <class F>
void ForGroups(const Node* node, F&& f) {
    for (const Node* n = node; n; n = n->GetParent())
        for (CanvasGroup* g : n->GetComponents<CanvasGroup>()) {
            if (!g->GetEnabled()) continue;
            // The group's own setting is applied before ignoreParentGroups ends the walk.
            if (!f(*g) || g->ignoreParentGroups) return;
        }
}

}  // namespace

float CanvasGroup::AlphaOf(const Node* node) {
    float a = 1;
    ForGroups(node, [&](const CanvasGroup& g) {
        // Two groups at alpha 0.5 give 0.25.
        a *= g.alpha;
        return true;
    });
    return a;
}

bool CanvasGroup::InteractableAt(const Node* node) {
    bool on = true;
    // The assignment is also the answer to ForGroups, so the first group that says false ends the
    // walk and settles the result.
    ForGroups(node, [&](const CanvasGroup& g) { return on = g.interactable; });
    return on;
}

bool CanvasGroup::BlocksRaycastsAt(const Node* node) {
    bool on = true;
    ForGroups(node, [&](const CanvasGroup& g) { return on = g.blocksRaycasts; });
    return on;
}

}  // namespace engine
