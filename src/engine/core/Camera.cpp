/*
 * Exposes the camera to scripts and answers where it draws, which layers it draws and which camera
 * is the main one.
 */
#include "engine/core/Camera.h"

#include "engine/assets/RenderTexture.h"
#include "engine/core/Engine.h"

namespace engine {

GH_TYPE(Camera, "Camera") {
    t.Namespace("engine");
    t.Base<Behaviour>().Component();
    t.Field("orthographicSize", &Camera::orthographicSize);
    t.Field("depth", &Camera::depth);
    t.Field("cullingMask", &Camera::cullingMask);
    t.Field("backgroundColor", &Camera::backgroundColor);
    t.Field("targetTexture", &Camera::targetTexture);
    t.Method("Render", &Camera::Render);
    t.StaticProperty("main", &Camera::Main);
}

RenderTexture* Camera::Target() const {
    return targetTexture && !targetTexture->IsDestroyed() ? targetTexture.get() : nullptr;
}

bool Camera::Sees(int layer) const {
    // The range test comes first because shifting by a negative count or by 32 and more is
    // undefined. A mask of 5 has bits 0 and 2 set, so layers 0 and 2 are seen and layer 1 is not.
    return layer >= 0 && layer < 32 && (static_cast<unsigned>(cullingMask) >> layer & 1u);
}

Camera* Camera::Main() {
    Engine* engine = Engine::Current();
    Node* node = engine ? engine->FindWithTag("MainCamera") : nullptr;
    return node ? node->GetComponent<Camera>() : nullptr;
}

}  // namespace engine
