/*
 * Works out what a node asks of a layout and drives layout passes over a tree. GetSizes collects
 * the wishes of the node's components through WishesOf and keeps the strongest for each size; a
 * nested group answers by measuring its own children, so one question can run down several levels.
 * Rebuild walks the tree for widths and then again for heights, because the height of wrapped text
 * depends on the width it was given.
 */
#include "engine/ui/LayoutUtility.h"

#include <algorithm>
#include <climits>

#include "engine/core/Node.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

// This type and the next are empty and only carry static functions under the script names
// LayoutUtility and LayoutRebuilder.
struct LayoutUtilityNames {
    GH_STATIC_TYPE_BODY(LayoutUtilityNames)
};
struct LayoutRebuilderNames {
    GH_STATIC_TYPE_BODY(LayoutRebuilderNames)
};

// One source's wish and how much it counts; a negative wish is no wish.
struct Wish {
    float size = -1;
    int priority = 0;
};

// The three wishes (min, preferred, flexible) of one component on an axis, or none.
bool WishesOf(const Component& c, const RectTransform& rect, int axis, Wish out[3]) {
    // A component that is not a Behaviour has no enabled flag and goes on to the checks below.
    auto* behaviour = dynamic_cast<const Behaviour*>(&c);
    if (behaviour && !behaviour->GetEnabled()) return false;
    if (auto* e = dynamic_cast<const LayoutElement*>(&c)) {
        out[0] = {axis == 0 ? e->minWidth : e->minHeight, e->layoutPriority};
        out[1] = {axis == 0 ? e->preferredWidth : e->preferredHeight, e->layoutPriority};
        out[2] = {axis == 0 ? e->flexibleWidth : e->flexibleHeight, e->layoutPriority};
        return true;
    }
    if (auto* g = dynamic_cast<const LayoutGroup*>(&c)) {
        LayoutSizes s = g->CalculateLayoutInput(axis);
        // Groups, texts and images leave the priority at 0, so a LayoutElement at its default
        // priority of 1 overrules them.
        out[0] = {s.min}, out[1] = {s.preferred}, out[2] = {s.flexible};
        return true;
    }
    // Graphics ask for their content's size and nothing more: no minimum, no flexibility.
    if (auto* text = dynamic_cast<const Text*>(&c)) {
        // The wrapped height uses the rectangle's current width, so it is right only after the
        // width pass.
        float preferred = axis == 0 ? text->GetPreferredSize().x
                                    : text->GetPreferredHeight(text->wrap ? rect.GetSize().x : 0);
        out[0] = {0}, out[1] = {preferred}, out[2] = {-1};
        return true;
    }
    if (auto* image = dynamic_cast<const Image*>(&c)) {
        Sprite* sprite = image->GetSprite();
        float preferred = sprite ? (axis == 0 ? sprite->NativeSize().x : sprite->NativeSize().y) : 0;
        out[0] = {0}, out[1] = {preferred}, out[2] = {-1};
        return true;
    }
    return false;
}

// One axis of the tree: a node's own size first, then its children, then theirs.
void LayoutAxis(Node* node, int axis) {
    if (auto* fitter = node->GetComponent<ContentSizeFitter>(); fitter && fitter->GetEnabled())
        fitter->SetLayoutAlongAxis(axis);
    // The fitter above goes first, since the group places its children in the rectangle the fitter
    // may just have resized.
    if (auto* group = node->GetComponent<LayoutGroup>(); group && group->GetEnabled())
        group->SetLayoutAlongAxis(axis);
    // Descends only into children with an enabled group or fitter. A plain node ends the walk; a
    // group beneath it starts its own pass from LateUpdate, as its parent does not drive it.
    for (const auto& child : node->Children())
        if (child->GetActiveSelf() && !child->IsDestroyed() && LayoutUtility::IsController(child.get()))
            LayoutAxis(child.get(), axis);
}

}  // namespace

GH_TYPE(LayoutUtilityNames, "LayoutUtility") {
    t.Namespace("engine").Static();
    t.StaticFunction<float(RectTransform*, int)>("GetMinSize", [](RectTransform* r, int axis) {
        // A null rectangle gives 0 to the script, here and in the two functions below.
        return r ? LayoutUtility::GetMinSize(*r, axis) : 0.0f;
    });
    t.StaticFunction<float(RectTransform*, int)>("GetPreferredSize", [](RectTransform* r, int axis) {
        return r ? LayoutUtility::GetPreferredSize(*r, axis) : 0.0f;
    });
    t.StaticFunction<float(RectTransform*, int)>("GetFlexibleSize", [](RectTransform* r, int axis) {
        return r ? LayoutUtility::GetFlexibleSize(*r, axis) : 0.0f;
    });
}

GH_TYPE(LayoutRebuilderNames, "LayoutRebuilder") {
    t.Namespace("engine").Static();
    // Scripts that change a layout's content and read the result in the same frame.
    t.StaticFunction<void(RectTransform*)>("ForceRebuildLayoutImmediate", [](RectTransform* r) {
        if (r) LayoutUtility::Rebuild(r->GetNode());
    });
}

float LayoutUtility::GetMinSize(const RectTransform& rect, int axis) {
    return GetSizes(rect, axis).min;
}

float LayoutUtility::GetPreferredSize(const RectTransform& rect, int axis) {
    return GetSizes(rect, axis).preferred;
}

float LayoutUtility::GetFlexibleSize(const RectTransform& rect, int axis) {
    return GetSizes(rect, axis).flexible;
}

// All three sizes in one look at the sources, so a nested group is asked once, not once a size.
LayoutSizes LayoutUtility::GetSizes(const RectTransform& rect, int axis) {
    float best[3] = {0, 0, 0};
    // Starting at the lowest int lets sources with a negative priority count too.
    int bestPriority[3] = {INT_MIN, INT_MIN, INT_MIN};
    for (const auto& c : rect.GetNode()->Components()) {
        Wish w[3];
        if (!WishesOf(*c, rect, axis, w)) continue;
        for (int k = 0; k < 3; ++k) {
            // Each size is decided on its own, so an element that sets only minWidth leaves a
            // text's preferred width standing.
            if (w[k].size < 0) continue;
            // A text asking for 80 at priority 0 loses to an element asking for 50 at priority 1;
            // at equal priority the 80 would win.
            if (w[k].priority > bestPriority[k] ||
                (w[k].priority == bestPriority[k] && w[k].size > best[k])) {
                best[k] = w[k].size;
                bestPriority[k] = w[k].priority;
            }
        }
    }
    // The preferred size never comes out below the minimum: a minimum of 100 with a preferred 60
    // returns 100 for both.
    return {best[0], std::max(best[0], best[1]), best[2]};
}

void LayoutUtility::Rebuild(Node* node) {
    if (!node || !node->GetComponent<RectTransform>()) return;
    LayoutAxis(node, 0);
    LayoutAxis(node, 1);
}

bool LayoutUtility::IsController(const Node* node) {
    auto* group = node->GetComponent<LayoutGroup>();
    auto* fitter = node->GetComponent<ContentSizeFitter>();
    return (group && group->GetEnabled()) || (fitter && fitter->GetEnabled());
}

// Looks at the direct parent only, matching the walk in LayoutAxis, which does not pass through
// plain nodes. A node without a parent is not driven.
bool LayoutUtility::IsDrivenByParent(const Node* node) {
    return node->GetParent() && IsController(node->GetParent());
}

}  // namespace engine
