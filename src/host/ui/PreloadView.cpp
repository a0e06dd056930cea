#include "host/ui/PreloadView.h"

#include <cmath>

#include "engine/assets/Resources.h"
#include "host/startup/PreloadViewData.h"
#include "host/util/Util.h"

namespace host {

GH_TYPE(PreloadView, "PreloadView") {
    t.Base<BaseView>().Component();
    t.Method("Loading", &PreloadView::Loading);
    t.Method("CommitData", &PreloadView::CommitData);
}

PreloadView* PreloadView::Show(engine::Node* uiRoot) {
    auto tmpl = engine::Resources::LoadTemplate("PreloadView");
    if (!tmpl) {
        Util::LogError("the built-in resources have no template \"PreloadView\"");
        return nullptr;
    }
    engine::Node* instance = tmpl->Instantiate(uiRoot);
    auto* view = instance->GetComponent<PreloadView>();
    if (!view) Util::LogError(tmpl->Source() + ": the template has no PreloadView component");
    return view;
}

void PreloadView::Bind() {
    if (bound_) return;
    bound_ = true;
    mText = FindChild<engine::Text>("Slider/Text");
    mSlider = FindChild<engine::Slider>("Slider");
    mTexture = FindChild<engine::RawImage>("RawImage");
    czi = GetNode()->Find("Slider/Handle Slide Area/Anim_czi");
}

void PreloadView::Start() {
    Bind();
    BaseView::Start();
}

std::string PreloadView::FormatPercent(float progress) {
    // Whole percent, halves away from zero, as the platform's percent format rounds.
    double percent = std::round(static_cast<double>(progress) * 100.0);
    return std::to_string(static_cast<long long>(percent)) + "%";
}

void PreloadView::CommitData() {
    Bind();
    auto* data = dynamic_cast<PreloadViewData*>(mData.IsObject() ? mData.AsObject() : nullptr);
    if (!data) return;
    bool showPercent = data->progress >= 0;
    if (mText)
        mText->SetText(showPercent ? data->label + "... " + FormatPercent(data->progress)
                                   : data->label);
    if (mSlider) mSlider->SetValue(showPercent ? data->progress : 0.0f);
}

void PreloadView::Loading(bool flag) {
    Bind();
    if (mSlider) mSlider->GetNode()->SetActive(flag);
    if (czi) czi->SetActive(flag);
}

}  // namespace host
