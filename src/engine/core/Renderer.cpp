#include "engine/core/Renderer.h"

#include "engine/core/Node.h"

namespace engine {

GH_TYPE(Renderer, "Renderer") {
    t.Namespace("engine");
    t.Base<Behaviour>().Component();
    t.Field("sortingOrder", &Renderer::sortingOrder);
}

}  // namespace engine
