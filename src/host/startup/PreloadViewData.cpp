#include "host/startup/PreloadViewData.h"

#include "host/core/ScriptFacade.h"

namespace host {

GH_TYPE(PreloadViewData, "PreloadViewData") {
    t.Base<engine::Object>().Creatable();
    t.Field("label", &PreloadViewData::label);
    t.Field("progress", &PreloadViewData::progress);
}

// Progress notifications carry the model; script mediators receive it as the object.
[[maybe_unused]] static const bool kScriptBody = script_facade::AddObjectBodyOf<PreloadViewData>();

}  // namespace host
