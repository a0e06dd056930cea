#include "host/ui/LangUIImage.h"

#include "engine/core/Node.h"
#include "engine/ui/Image.h"
#include "host/core/AppFacade.h"
#include "host/core/LangGameMgr.h"
#include "host/resources/AssetGameMgr.h"

namespace host {

GH_TYPE(LangUIImage, "LangUIImage") {
    t.Base<engine::Behaviour>().Component();
    t.Field("module", &LangUIImage::module);
    t.Field("sprite", &LangUIImage::sprite);
}

void LangUIImage::Awake() {
    auto* langImage = GetNode()->GetComponent<engine::Image>();
    if (!langImage) return;
    AssetGameMgr* assets = AppFacade::Instance()->GetManager<AssetGameMgr>();
    LangGameMgr* lang = AppFacade::Instance()->GetManager<LangGameMgr>();
    std::string base = "ModImage/" + module + "/" + sprite;
    std::shared_ptr<engine::Sprite> found;
    if (assets) {
        if (lang) found = assets->LoadSprite(base + "_" + lang->Current() + ".png");
        if (!found) found = assets->LoadSprite(base + ".png");
    }
    langImage->SetSprite(found);
    langImage->SetNativeSize();
}

}  // namespace host
