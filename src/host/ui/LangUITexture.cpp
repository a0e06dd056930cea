#include "host/ui/LangUITexture.h"

#include "engine/core/Node.h"
#include "engine/ui/RawImage.h"
#include "host/core/AppFacade.h"
#include "host/core/LangGameMgr.h"
#include "host/resources/AssetGameMgr.h"

namespace host {

GH_TYPE(LangUITexture, "LangUITexture") {
    t.Base<engine::Behaviour>().Component();
    t.Field("folder", &LangUITexture::folder);
    t.Field("name", &LangUITexture::name);
}

void LangUITexture::Awake() {
    auto* langImage = GetNode()->GetComponent<engine::RawImage>();
    if (!langImage) return;
    AssetGameMgr* assets = AppFacade::Instance()->GetManager<AssetGameMgr>();
    LangGameMgr* lang = AppFacade::Instance()->GetManager<LangGameMgr>();
    std::string base = "RawImage/" + folder + "/" + name;
    std::shared_ptr<engine::Texture2D> found;
    if (assets) {
        if (lang) found = assets->LoadTexture(base + "_" + lang->Current() + ".png");
        if (!found) found = assets->LoadTexture(base + ".png");
    }
    langImage->SetTexture(found);
    langImage->SetNativeSize();
}

}  // namespace host
