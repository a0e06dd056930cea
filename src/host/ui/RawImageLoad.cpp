#include "host/ui/RawImageLoad.h"

#include "host/startup/MgrUtil.h"
#include "host/resources/AssetGameMgr.h"

namespace host {

GH_TYPE(RawImageLoad, "RawImageLoad") {
    t.Base<engine::Behaviour>().Component();
    t.Method("SetDirty", &RawImageLoad::SetDirty);
    t.Field("m_IsDirty", &RawImageLoad::m_IsDirty);
    t.Property("source", &RawImageLoad::GetSource, &RawImageLoad::SetSource);
}

void RawImageLoad::SetSource(std::string source) {
    m_Source = std::move(source);
    SetDirty();
}

void RawImageLoad::SetDirty() {
    m_IsDirty = true;
    if (m_IsStart) Rebuild();
}

void RawImageLoad::Start() {
    assetmgr = MgrUtil::GetAssetGameMgr();
    m_Image = GetNode()->GetComponent<engine::RawImage>();
    m_IsStart = true;
    if (m_IsDirty) Rebuild();
}

void RawImageLoad::Rebuild() {
    m_IsDirty = false;
    AssetGameMgr* mgr = assetmgr.Get();
    engine::RawImage* image = m_Image.Get();
    if (!mgr || m_Source.empty() || !image) return;
    image->SetTexture(mgr->Load<engine::Texture2D>(m_Source));
}

}  // namespace host
