#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/Texture2D.h"
#include "engine/core/Component.h"
#include "engine/core/Task.h"
#include "engine/ui/RawImage.h"

namespace host {

// Shows an image from the web or from the package's streaming assets on the node's raw
// image, at the image's size. A failed download or a body that is no image hides the node and
// logs the URL and the reason; an image shown makes the node active.
class UIStreamImage : public engine::Behaviour {
    GH_TYPE_BODY(UIStreamImage)

public:
    std::string path;  // a URL ("://") or a path below the streaming assets

    // Without blocking: the image shows once the transfer ends.
    void LoadURL(const std::string& url);
    void LoadStream(const std::string& path);
    // A bundle file below the streaming assets, read through the native bridge and opened from
    // memory; shows its texture named like the file (no folder, no extension).
    void LoadStreamAsset(const std::string& path);
    void SetRawImage(std::shared_ptr<engine::Texture2D> texture);

protected:
    void Start() override;

private:
    engine::Task Fetch(std::string url);
    void ShowBytes(const std::optional<std::vector<uint8_t>>& bytes, const std::string& source);
    engine::RawImage* Image();

    engine::Ref<engine::RawImage> mImage;
};

}  // namespace host
