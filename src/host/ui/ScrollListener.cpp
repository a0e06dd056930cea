#include "host/ui/ScrollListener.h"

#include "engine/core/Engine.h"
#include "engine/ui/RectTransformUtility.h"
#include "host/ui/ListenerGet.h"
#include "host/ui/ScriptCall.h"

namespace host {

GH_TYPE(ScrollListener, "ScrollListener") {
    using L = ScrollListener;
    t.Base<engine::Behaviour>().Component();
    t.StaticMethod("Get", static_cast<L* (*)(engine::Node*)>(&L::Get));
    t.StaticMethod("Get", static_cast<L* (*)(engine::Component*)>(&L::Get));
    t.StaticMethod("Get", static_cast<L* (*)(engine::Node*, engine::ScrollRect*)>(&L::Get));
    t.Method("OnPointerClick", &L::OnPointerClick);
    t.Method("OnBeginDrag", &L::OnBeginDrag);
    t.Method("OnDrag", &L::OnDrag);
    t.Method("OnEndDrag", &L::OnEndDrag);
    t.Method("OnPointerDown", &L::OnPointerDown);
    t.Method("OnPointerUp", &L::OnPointerUp);
    t.Field("onBeginDrag", &L::onBeginDrag);
    t.Field("onDrag", &L::onDrag);
    t.Field("onEndDrag", &L::onEndDrag);
    t.Field("onPointerDown", &L::onPointerDown);
    t.Field("onPointerUp", &L::onPointerUp);
    t.Field("onClick", &L::onClick);
    t.Field("onLongPress", &L::onLongPress);
    t.Field("interval", &L::interval);
    t.Field("mEventData", &L::mEventData);
    t.Property("mScroll", &L::GetScroll, &L::SetScroll);
    t.Property("parent", &L::GetParentRect, &L::SetParentRect);
}

}  // namespace host

namespace host {

ScrollListener* ScrollListener::Get(engine::Node* node) {
    return ListenerOn<ScrollListener>(node);
}
ScrollListener* ScrollListener::Get(engine::Component* component) {
    return ListenerOn<ScrollListener>(component);
}
ScrollListener* ScrollListener::Get(engine::Node* node, engine::ScrollRect* scroll) {
    ScrollListener* l = Get(node);
    if (l) l->mScroll = scroll;
    return l;
}

engine::Vector2 DragLocalPosition(engine::Node* node, engine::Ref<engine::RectTransform>& parent,
                                  const engine::PointerEventData* e) {
    if (!parent && node->GetParent())
        parent = node->GetParent()->GetComponent<engine::RectTransform>();
    engine::Node* space = parent ? parent->GetNode() : node->GetParent();
    return engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(space, e->position,
                                                                            e->enterEventCamera);
}

void ScrollListener::OnPointerDown(engine::PointerEventData* e) {
    presstime = GetEngine().time;
    ScriptCall(onPointerDown, GetNode(), e);
}

void ScrollListener::OnPointerUp(engine::PointerEventData* e) {
    ScriptCall(onPointerUp, GetNode(), e);
}

void ScrollListener::OnPointerClick(engine::PointerEventData* e) {
    bool isLong = GetEngine().time - presstime > interval;
    ScriptCall(isLong ? onLongPress : onClick, GetNode(), e);
}

void ScrollListener::OnBeginDrag(engine::PointerEventData* e) {
    if (mScroll) mScroll->OnBeginDrag(e);
    ScriptCall(onBeginDrag, GetNode(), e);
}

void ScrollListener::OnDrag(engine::PointerEventData* e) {
    mEventData =
        e ? std::static_pointer_cast<engine::PointerEventData>(e->shared_from_this()) : nullptr;
    if (mScroll) {
        mScroll->OnDrag(e);
        return;
    }
    if (!onDrag) return;
    pos = DragLocalPosition(GetNode(), parent, e);
    ScriptCall(onDrag, GetNode(), e, pos);
}

void ScrollListener::OnEndDrag(engine::PointerEventData* e) {
    if (mScroll) mScroll->OnEndDrag(e);
    ScriptCall(onEndDrag, GetNode(), e);
}

void ScrollListener::OnDestroy() {
    onBeginDrag = onDrag = onEndDrag = onPointerDown = onPointerUp = onClick = onLongPress =
        nullptr;
}

}  // namespace host
