#include "host/startup/PreloadViewData.h"

namespace host {

GH_TYPE(PreloadViewData, "PreloadViewData") {
    t.Base<engine::Object>().Creatable();
    t.Field("label", &PreloadViewData::label);
    t.Field("progress", &PreloadViewData::progress);
}

}  // namespace host
