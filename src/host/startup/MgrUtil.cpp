/*
 * Gives callers one static entry point to the managers, and exposes the same functions by name
 * through the type registration at the end. Each getter asks the AppFacade singleton anew on every
 * call and keeps no pointer of its own, so a result reflects what is registered at that moment.
 */
#include "host/startup/MgrUtil.h"

#include "host/core/AppFacade.h"
#include "host/core/LangGameMgr.h"
#include "host/media/AudioGameMgr.h"
#include "host/net/NetGameMgr.h"
#include "host/resources/AssetGameMgr.h"
#include "host/startup/MainGameMgr.h"
#include "host/ui/DepthGameMgr.h"

namespace host {

LangGameMgr* MgrUtil::GetLangGameMgr() {
    return AppFacade::Instance()->GetManager<LangGameMgr>();
}
DepthGameMgr* MgrUtil::GetDepthGameMgr() {
    return AppFacade::Instance()->GetManager<DepthGameMgr>();
}
AssetGameMgr* MgrUtil::GetAssetGameMgr() {
    return AppFacade::Instance()->GetManager<AssetGameMgr>();
}
NetGameMgr* MgrUtil::GetNetGameMgr() {
    return AppFacade::Instance()->GetManager<NetGameMgr>();
}
AudioGameMgr* MgrUtil::GetAudioGameMgr() {
    return AppFacade::Instance()->GetManager<AudioGameMgr>();
}
MainGameMgr* MgrUtil::GetMainGameMgr() {
    return AppFacade::Instance()->GetManager<MainGameMgr>();
}

// The lookup goes to the engine's type registry and not to AppFacade, so it does not depend on any
// manager having been created.
const engine::TypeInfo* MgrUtil::GetType(const std::string& classname) {
    return engine::TypeRegistry::Instance().Find(classname);
}

// The strings are the names under which the methods are registered, so renaming one affects
// whoever looks it up by name. A new getter needs its own line here.
GH_TYPE(MgrUtil, "MgrUtil") {
    t.Static();
    t.StaticMethod("GetType", &MgrUtil::GetType);
    t.StaticMethod("GetLangGameMgr", &MgrUtil::GetLangGameMgr);
    t.StaticMethod("GetDepthGameMgr", &MgrUtil::GetDepthGameMgr);
    t.StaticMethod("GetAssetGameMgr", &MgrUtil::GetAssetGameMgr);
    t.StaticMethod("GetNetGameMgr", &MgrUtil::GetNetGameMgr);
    t.StaticMethod("GetAudioGameMgr", &MgrUtil::GetAudioGameMgr);
    t.StaticMethod("GetMainGameMgr", &MgrUtil::GetMainGameMgr);
}

}  // namespace host
