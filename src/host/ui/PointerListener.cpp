#include "host/ui/PointerListener.h"

#include "engine/core/Engine.h"
#include "host/ui/ListenerGet.h"
#include "host/ui/ScriptCall.h"

namespace host {

GH_TYPE(PointerListener, "PointerListener") {
    using L = PointerListener;
    t.Base<engine::Behaviour>().Component();
    t.StaticMethod("Get", static_cast<L* (*)(engine::Node*)>(&L::Get));
    t.StaticMethod("Get", static_cast<L* (*)(engine::Component*)>(&L::Get));
    t.StaticMethod("Get", static_cast<L* (*)(engine::Node*, engine::Value)>(&L::Get));
    t.StaticMethod("Get", static_cast<L* (*)(engine::Component*, engine::Value)>(&L::Get));
    t.Method("OnPointerDown", &L::OnPointerDown);
    t.Method("OnPointerUp", &L::OnPointerUp);
    t.Field("PointerDown", &L::PointerDown);
    t.Field("PointerUp", &L::PointerUp);
    t.Field("LongPress", &L::LongPress);
    t.Field("NoticeFunc", &L::NoticeFunc);
    t.Field("data", &L::data);
    t.Field("interval", &L::interval);
    t.Field("executenow", &L::executenow);
    t.Field("maxTimes", &L::maxTimes);
}

PointerListener* PointerListener::Get(engine::Node* node) {
    return ListenerOn<PointerListener>(node);
}
PointerListener* PointerListener::Get(engine::Component* component) {
    return ListenerOn<PointerListener>(component);
}
PointerListener* PointerListener::Get(engine::Node* node, engine::Value data) {
    PointerListener* l = Get(node);
    if (l) l->data = std::move(data);
    return l;
}
PointerListener* PointerListener::Get(engine::Component* component, engine::Value data) {
    return Get(component ? component->GetNode() : nullptr, std::move(data));
}

void PointerListener::OnPointerDown(engine::PointerEventData* e) {
    ScriptCall(PointerDown, GetNode(), e, data);
    if (!LongPress) return;
    if (executenow) {
        ++executeTimes;
        ScriptCall(LongPress, GetNode(), data);
    }
    isLongPress = true;
    lastLongPressTime = GetEngine().time;
}

void PointerListener::Update() {
    if (!isLongPress) return;
    float now = GetEngine().time;
    if (!(now - lastLongPressTime > interval)) return;
    if (maxTimes > 0 && executeTimes >= maxTimes) {
        isLongPress = false;
        ScriptCall(NoticeFunc, data);
        return;
    }
    if (maxTimes > 0) ++executeTimes;
    ScriptCall(LongPress, GetNode(), data);
    lastLongPressTime = now;
}

void PointerListener::OnPointerUp(engine::PointerEventData* e) {
    ScriptCall(PointerUp, GetNode(), e, data);
    if (!LongPress) return;
    isLongPress = false;
    executeTimes = 0;
}

void PointerListener::OnDestroy() {
    PointerDown = PointerUp = LongPress = NoticeFunc = nullptr;
}

}  // namespace host
