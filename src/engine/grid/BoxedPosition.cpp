#include "engine/grid/BoxedPosition.h"

namespace engine {

GH_TYPE(BoxedPosition, "Position") {
    t.Namespace("engine");
    t.Base<Object>().Creatable().Constructor<int32_t, int32_t>();
    t.Property("X", &BoxedPosition::GetX, &BoxedPosition::SetX);
    t.Property("Y", &BoxedPosition::GetY, &BoxedPosition::SetY);
    t.Method("ToString", &BoxedPosition::ToString);
}

}  // namespace engine
