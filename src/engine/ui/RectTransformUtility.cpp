#include "engine/ui/RectTransformUtility.h"

#include "engine/core/Node.h"
#include "engine/ui/RectTransform.h"

namespace engine {

Vector2 RectTransformUtility::ScreenPointToLocalPointInRectangle(const Node* rect, Vector2 screen,
                                                                 const Camera*) {
    Vector3 world = ScreenPointToWorldPointInRectangle(rect, screen);
    Vector3 local = RectTransform::InverseTransformPoint(rect, world);
    return {local.x, local.y};
}

Vector3 RectTransformUtility::ScreenPointToWorldPointInRectangle(const Node* rect, Vector2 screen,
                                                                 const Camera*) {
    float z = rect ? RectTransform::TransformPoint(rect, {0, 0, 0}).z : 0;
    return {screen.x, screen.y, z};
}

Vector2 RectTransformUtility::WorldToScreenPoint(const Camera*, Vector3 world) {
    return {world.x, world.y};
}

}  // namespace engine
