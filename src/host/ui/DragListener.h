#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/ScriptFunction.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace host {

// Drags for scripts, with a long-press hand-over: attached with a scroll view, drags move the
// scroll view until a press held past `interval` fires `onLongPress`; a script that then sets
// `isLongPress` receives the rest of that press's drags itself (to drag an item out of a list).
class DragListener : public engine::Behaviour,
                     public engine::IPointerDownHandler,
                     public engine::IPointerUpHandler,
                     public engine::IBeginDragHandler,
                     public engine::IDragHandler,
                     public engine::IEndDragHandler,
                     public engine::IDropHandler {
    GH_TYPE_BODY(DragListener)

public:
    static DragListener* Get(engine::Node* node);
    static DragListener* Get(engine::Component* component);
    static DragListener* Get(engine::Node* node, engine::ScrollRect* scroll);

    engine::ScriptFunctionRef onBeginDrag, onDrag, onEndDrag, onDrop, onPointerDown, onPointerUp,
        onLongPress;
    engine::Ref<engine::ScrollRect> mScroll;
    engine::Ref<engine::RectTransform> parent;
    bool isLongPress = false;
    bool isinPress = false;
    bool isOpenPress = false;
    bool isOnce = false;
    float interval = 0.3f;
    std::shared_ptr<engine::PointerEventData> mEventData;

    void OnPointerDown(engine::PointerEventData* e) override;
    void OnPointerUp(engine::PointerEventData* e) override;
    void OnBeginDrag(engine::PointerEventData* e) override;
    void OnDrag(engine::PointerEventData* e) override;
    void OnEndDrag(engine::PointerEventData* e) override;
    void OnDrop(engine::PointerEventData* e) override;

    engine::ScrollRect* GetScroll() const { return mScroll.Get(); }
    void SetScroll(engine::ScrollRect* scroll) { mScroll = scroll; }
    engine::RectTransform* GetParentRect() const { return parent.Get(); }
    void SetParentRect(engine::RectTransform* rect) { parent = rect; }
    bool IsSliding() const { return sliding; }

protected:
    void Update() override;
    void OnDestroy() override;

private:
    void EndPress();
    void Keep(engine::PointerEventData* e);

    float lastLongPressTime = 0;
    bool sliding = false;
    engine::Vector2 pos;
};

}  // namespace host
