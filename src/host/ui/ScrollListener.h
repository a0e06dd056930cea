#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/ScriptFunction.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace host {

// Click versus long click for scripts, and drags that either move a scroll view (when one is
// set) or go to the script with the pointer in a reference rectangle's coordinates.
class ScrollListener : public engine::Behaviour,
                       public engine::IPointerDownHandler,
                       public engine::IPointerUpHandler,
                       public engine::IPointerClickHandler,
                       public engine::IBeginDragHandler,
                       public engine::IDragHandler,
                       public engine::IEndDragHandler {
    GH_TYPE_BODY(ScrollListener)

public:
    static ScrollListener* Get(engine::Node* node);
    static ScrollListener* Get(engine::Component* component);
    static ScrollListener* Get(engine::Node* node, engine::ScrollRect* scroll);

    engine::ScriptFunctionRef onBeginDrag, onDrag, onEndDrag, onPointerDown, onPointerUp, onClick,
        onLongPress;
    float interval = 0.1f;
    engine::Ref<engine::ScrollRect> mScroll;
    engine::Ref<engine::RectTransform> parent;
    std::shared_ptr<engine::PointerEventData> mEventData;

    void OnPointerDown(engine::PointerEventData* e) override;
    void OnPointerUp(engine::PointerEventData* e) override;
    void OnPointerClick(engine::PointerEventData* e) override;
    void OnBeginDrag(engine::PointerEventData* e) override;
    void OnDrag(engine::PointerEventData* e) override;
    void OnEndDrag(engine::PointerEventData* e) override;

    engine::Vector2 GetPos() const { return pos; }
    engine::ScrollRect* GetScroll() const { return mScroll.Get(); }
    void SetScroll(engine::ScrollRect* scroll) { mScroll = scroll; }
    engine::RectTransform* GetParentRect() const { return parent.Get(); }
    void SetParentRect(engine::RectTransform* rect) { parent = rect; }

protected:
    void OnDestroy() override;

private:
    float presstime = 0;
    engine::Vector2 pos;
};

// The pointer of a drag in the local coordinates of `parent`, resolving it to the node's
// parent rectangle on first use; shared by the drag-forwarding listeners.
engine::Vector2 DragLocalPosition(engine::Node* node, engine::Ref<engine::RectTransform>& parent,
                                  const engine::PointerEventData* e);

}  // namespace host
