#include "engine/ui/Mask.h"

#include "engine/core/Node.h"

namespace engine {

GH_TYPE(Mask, "Mask") {
    t.Namespace("engine");
    t.Base<Behaviour>().Component();
    t.Field("showMaskGraphic", &Mask::showMaskGraphic);
}

}  // namespace engine
