#include "engine/ui/PointerEventData.h"

#include "engine/core/Camera.h"
#include "engine/core/Node.h"

namespace engine {

GH_TYPE(PointerEventData, "PointerEventData") {
    t.Namespace("engine");
    t.Base<Object>();
    t.Field("position", &PointerEventData::position);
    t.Field("pressPosition", &PointerEventData::pressPosition);
    t.Field("delta", &PointerEventData::delta);
    t.Field("dragging", &PointerEventData::dragging);
    t.Field("clickCount", &PointerEventData::clickCount);
    t.Property("pointerEnter", &PointerEventData::GetPointerEnter);
    t.Property("pointerPress", &PointerEventData::GetPointerPress);
    t.Property("pointerDrag", &PointerEventData::GetPointerDrag);
    t.Property("pressEventCamera", &PointerEventData::GetPressEventCamera);
    t.Property("enterEventCamera", &PointerEventData::GetEnterEventCamera);
}

}  // namespace engine
