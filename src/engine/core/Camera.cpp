#include "engine/core/Camera.h"

#include "engine/core/Engine.h"

namespace engine {

GH_TYPE(Camera, "Camera") {
    t.Namespace("engine");
    t.Base<Behaviour>().Component();
    t.Field("orthographicSize", &Camera::orthographicSize);
    t.StaticProperty("main", &Camera::Main);
}

Camera* Camera::Main() {
    Engine* engine = Engine::Current();
    Node* node = engine ? engine->FindWithTag("MainCamera") : nullptr;
    return node ? node->GetComponent<Camera>() : nullptr;
}

}  // namespace engine
