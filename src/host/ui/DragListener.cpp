#include "host/ui/DragListener.h"

#include "engine/core/Engine.h"
#include "host/ui/ListenerGet.h"
#include "host/ui/ScriptCall.h"
#include "host/ui/ScrollListener.h"

namespace host {

GH_TYPE(DragListener, "DragListener") {
    using L = DragListener;
    t.Base<engine::Behaviour>().Component();
    t.StaticMethod("Get", static_cast<L* (*)(engine::Node*)>(&L::Get));
    t.StaticMethod("Get", static_cast<L* (*)(engine::Component*)>(&L::Get));
    t.StaticMethod("Get", static_cast<L* (*)(engine::Node*, engine::ScrollRect*)>(&L::Get));
    t.Method("OnBeginDrag", &L::OnBeginDrag);
    t.Method("OnDrag", &L::OnDrag);
    t.Method("OnEndDrag", &L::OnEndDrag);
    t.Method("OnDrop", &L::OnDrop);
    t.Method("OnPointerDown", &L::OnPointerDown);
    t.Method("OnPointerUp", &L::OnPointerUp);
    t.Field("onBeginDrag", &L::onBeginDrag);
    t.Field("onDrag", &L::onDrag);
    t.Field("onEndDrag", &L::onEndDrag);
    t.Field("onDrop", &L::onDrop);
    t.Field("onPointerDown", &L::onPointerDown);
    t.Field("onPointerUp", &L::onPointerUp);
    t.Field("onLongPress", &L::onLongPress);
    t.Property("mScroll", &L::GetScroll, &L::SetScroll);
    t.Property("parent", &L::GetParentRect, &L::SetParentRect);
    t.Field("isLongPress", &L::isLongPress);
    t.Field("isinPress", &L::isinPress);
    t.Field("isOpenPress", &L::isOpenPress);
    t.Field("isOnce", &L::isOnce);
    t.Field("interval", &L::interval);
    t.Field("mEventData", &L::mEventData);
}

DragListener* DragListener::Get(engine::Node* node) {
    return ListenerOn<DragListener>(node);
}
DragListener* DragListener::Get(engine::Component* component) {
    return ListenerOn<DragListener>(component);
}
DragListener* DragListener::Get(engine::Node* node, engine::ScrollRect* scroll) {
    DragListener* l = Get(node);
    if (!l) return nullptr;
    l->mScroll = scroll;
    l->isOpenPress = true;
    return l;
}

void DragListener::Keep(engine::PointerEventData* e) {
    mEventData =
        e ? std::static_pointer_cast<engine::PointerEventData>(e->shared_from_this()) : nullptr;
}

void DragListener::EndPress() {
    isLongPress = false;
    isinPress = false;
    sliding = false;
}

void DragListener::OnPointerDown(engine::PointerEventData* e) {
    if (isOpenPress) {
        lastLongPressTime = GetEngine().time;
        isOnce = false;
        isinPress = true;
        Keep(e);
    }
    ScriptCall(onPointerDown, GetNode(), e);
}

void DragListener::Update() {
    if (!isOpenPress || sliding || !isinPress || isOnce) return;
    if (!(GetEngine().time - lastLongPressTime > interval)) return;
    isOnce = true;
    ScriptCall(onLongPress, GetNode(), mEventData.get());
}

void DragListener::OnBeginDrag(engine::PointerEventData* e) {
    if (isOpenPress && !isLongPress && mScroll) mScroll->OnBeginDrag(e);
    ScriptCall(onBeginDrag, GetNode(), e);
}

void DragListener::OnDrag(engine::PointerEventData* e) {
    Keep(e);
    if (isOpenPress && !isLongPress) {
        if (mScroll) mScroll->OnDrag(e);
        sliding = true;
        return;
    }
    if (!onDrag) return;
    pos = DragLocalPosition(GetNode(), parent, e);
    ScriptCall(onDrag, GetNode(), e, pos);
}

void DragListener::OnEndDrag(engine::PointerEventData* e) {
    if (isOpenPress) {
        if (mScroll) mScroll->OnEndDrag(e);
        EndPress();
    }
    ScriptCall(onEndDrag, GetNode(), e);
}

void DragListener::OnDrop(engine::PointerEventData* e) {
    ScriptCall(onDrop, GetNode(), e);
    if (isOpenPress) EndPress();
}

void DragListener::OnPointerUp(engine::PointerEventData* e) {
    if (isOpenPress) EndPress();
    ScriptCall(onPointerUp, GetNode(), e);
}

void DragListener::OnDestroy() {
    onBeginDrag = onDrag = onEndDrag = onDrop = onPointerDown = onPointerUp = onLongPress = nullptr;
}

}  // namespace host
