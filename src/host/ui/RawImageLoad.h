#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/ui/RawImage.h"

namespace host {

class AssetGameMgr;

// Shows a texture asset from the asset bundles on the node's raw image, by its asset path.
// A source set before start is loaded at start; an unknown asset clears the image.
class RawImageLoad : public engine::Behaviour {
    GH_TYPE_BODY(RawImageLoad)

public:
    bool m_IsDirty = false;

    const std::string& GetSource() const { return m_Source; }
    void SetSource(std::string source);
    void SetDirty();

protected:
    void Start() override;

private:
    void Rebuild();

    std::string m_Source;
    engine::Ref<AssetGameMgr> assetmgr;
    engine::Ref<engine::RawImage> m_Image;
    bool m_IsStart = false;
};

}  // namespace host
