#pragma once

#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

// What a component implements to receive pointer events from the event system.
struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData* e) = 0;
};
struct IPointerUpHandler {
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData* e) = 0;
};
struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData* e) = 0;
};
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData* e) = 0;
};
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData* e) = 0;
};
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData* e) = 0;
};
// The pointer came over the node or one of its children, and left it again.
struct IPointerEnterHandler {
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData* e) = 0;
};
struct IPointerExitHandler {
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData* e) = 0;
};
// A mouse wheel turned over the node; the event's scrollDelta holds the notches.
struct IScrollHandler {
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData* e) = 0;
};
struct IDropHandler {
    virtual ~IDropHandler() = default;
    virtual void OnDrop(PointerEventData* e) = 0;
};

// Dispatch by interface: the handlers of a node are its enabled components implementing it.
struct ExecuteEvents {
    template <class H>
    static bool CanHandle(const Node* node) {
        if (!node) return false;
        for (const auto& c : node->Components())
            if (!c->IsDestroyed() && c->IsActiveAndEnabled() && dynamic_cast<H*>(c.get()))
                return true;
        return false;
    }
    // The node itself or its nearest ancestor that can handle H, or null.
    template <class H>
    static Node* GetEventHandler(Node* node) {
        for (Node* n = node; n; n = n->GetParent())
            if (CanHandle<H>(n)) return n;
        return nullptr;
    }
    template <class H, class F>
    static bool Execute(Node* node, F&& call) {
        if (!node) return false;
        auto components = node->Components();  // a handler may add or remove components
        bool any = false;
        for (const auto& c : components)
            if (!c->IsDestroyed() && c->IsActiveAndEnabled())
                if (auto* h = dynamic_cast<H*>(c.get())) {
                    any = true;
                    // A failing handler (a script error, say) costs its own event only: the
                    // rest of the frame's input and the frame itself go on.
                    try {
                        call(*h);
                    } catch (const std::exception& e) {
                        Log::Error(node->GetPath() + ": " + c->GetType().name + ": " + e.what());
                    }
                }
        return any;
    }
};

}  // namespace engine
