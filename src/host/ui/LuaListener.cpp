#include "host/ui/LuaListener.h"

#include "host/core/AppFacade.h"
#include "host/media/AudioGameMgr.h"
#include "host/ui/ListenerGet.h"
#include "host/ui/ScriptCall.h"
#include "host/util/Util.h"

namespace host {

GH_TYPE(LuaListener, "LuaListener") {
    using L = LuaListener;
    t.Base<engine::Behaviour>().Component();
    t.StaticMethod("Get", static_cast<L* (*)(engine::Node*)>(&L::Get));
    t.StaticMethod("Get", static_cast<L* (*)(engine::Component*)>(&L::Get));
    t.StaticMethod("Get", static_cast<L* (*)(engine::Node*, engine::Value)>(&L::Get));
    t.StaticMethod("Get", static_cast<L* (*)(engine::Component*, engine::Value)>(&L::Get));
    t.Method("OnPointerClick", &L::OnPointerClick);
    t.Field("onStart", &L::onStart);
    t.Field("onDestroy", &L::onDestroy);
    t.Field("onClick", &L::onClick);
    t.Field("clickSound", &L::clickSound);
    t.Field("openClickSound", &L::openClickSound);
    t.Field("data", &L::data);
}

namespace {

// The audio manager's click sound, reached through its declared operation so that this
// component works with whichever audio backend the manager has.
void PlayClickSound(const std::string& name) {
    AudioGameMgr* audio = AppFacade::Instance()->GetManager<AudioGameMgr>();
    if (!audio) return;
    const engine::TypeInfo& type = audio->GetType();
    if (!type.FindMethod("PlayButClickSound")) return;
    engine::Value args[] = {engine::Value(name)};
    try {
        type.Invoke("PlayButClickSound", audio, args);
    } catch (const std::invalid_argument& e) {
        Util::LogWarning(std::string("the button sound cannot play: ") + e.what());
    }
}

}  // namespace

LuaListener* LuaListener::Get(engine::Node* node) {
    return ListenerOn<LuaListener>(node);
}
LuaListener* LuaListener::Get(engine::Component* component) {
    return ListenerOn<LuaListener>(component);
}
LuaListener* LuaListener::Get(engine::Node* node, engine::Value data) {
    LuaListener* l = Get(node);
    if (l) l->data = std::move(data);
    return l;
}
LuaListener* LuaListener::Get(engine::Component* component, engine::Value data) {
    return Get(component ? component->GetNode() : nullptr, std::move(data));
}

void LuaListener::Start() {
    ScriptCall(onStart, data);
}

void LuaListener::OnPointerClick(engine::PointerEventData* e) {
    if (!onClick) return;
    if (openClickSound) PlayClickSound(clickSound);
    ScriptCall(onClick, GetNode(), data, e);
}

void LuaListener::OnDestroy() {
    ScriptCall(onDestroy, data);
    onDestroy = onStart = onClick = nullptr;
    data = {};
}

}  // namespace host
