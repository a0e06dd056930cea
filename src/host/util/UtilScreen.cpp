#include "engine/ui/RectTransformUtility.h"
#include "host/util/Util.h"

namespace host {

engine::Vector2 Util::ScreenPointToLocalPoint(engine::Node* rt, engine::Vector2 pos) {
    return engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, pos);
}

engine::Vector2 Util::ScreenPointToLocal(engine::Node* parent, engine::Vector2 pos) {
    return ScreenPointToLocalPoint(parent, pos);
}

engine::Vector2 Util::ScreenPointToWorld(engine::Node* parent, engine::Vector2 pos) {
    engine::Vector3 world =
        engine::RectTransformUtility::ScreenPointToWorldPointInRectangle(parent, pos);
    return {world.x, world.y};
}

engine::Vector2 Util::WorldToScreenPoint(engine::Vector3 worldpos) {
    return engine::RectTransformUtility::WorldToScreenPoint(nullptr, worldpos);
}

}  // namespace host
