#pragma once

#include <string>

#include "engine/core/TypeRegistry.h"

namespace host {

class LangGameMgr;
class DepthGameMgr;
class AssetGameMgr;
class NetGameMgr;
class AudioGameMgr;
class MainGameMgr;

// Shortcuts into the manager registry; each is null until the boot has created its manager.
class MgrUtil {
    GH_STATIC_TYPE_BODY(MgrUtil)

public:
    static LangGameMgr* GetLangGameMgr();
    static DepthGameMgr* GetDepthGameMgr();
    static AssetGameMgr* GetAssetGameMgr();
    static NetGameMgr* GetNetGameMgr();
    static AudioGameMgr* GetAudioGameMgr();
    static MainGameMgr* GetMainGameMgr();
    // The program's own type of that name, or null.
    static const engine::TypeInfo* GetType(const std::string& classname);
};

}  // namespace host
