#pragma once

#include "engine/core/Object.h"
#include "engine/ui/Widgets.h"
#include "host/ui/BaseView.h"

namespace host {

// The loading screen: a label with a percentage on a slider, an image, and a marker riding the
// slider's handle.
class PreloadView : public BaseView {
    GH_TYPE_BODY(PreloadView)

public:
    // Instantiates the built-in template "PreloadView" below `uiRoot`; null (with a logged
    // error) when the package lacks the template or it has no PreloadView.
    static PreloadView* Show(engine::Node* uiRoot);

    void Loading(bool flag);
    void CommitData() override;

    // The percentage as the loading screen shows it: 0.25 -> "25%".
    static std::string FormatPercent(float progress);

    engine::Ref<engine::Text> mText;
    engine::Ref<engine::Slider> mSlider;
    engine::Ref<engine::RawImage> mTexture;
    engine::Ref<engine::Node> czi;

protected:
    void Start() override;

private:
    void Bind();
    bool bound_ = false;
};

}  // namespace host
