#include "engine/tween/Shortcuts.h"
#include "host/util/Util.h"

namespace host {

std::shared_ptr<engine::Sprite> Util::createTexture(std::shared_ptr<engine::Texture2D> texture) {
    if (!texture) return nullptr;
    engine::Rect whole{0, 0, static_cast<float>(texture->width()),
                       static_cast<float>(texture->height())};
    return std::make_shared<engine::Sprite>(std::move(texture), whole, engine::Vector2{0.5f, 0.5f});
}

void Util::RotateTo(engine::Node* go, engine::Vector3 v3, float _time, bool isloop) {
    engine::Tween* t =
        engine::DOLocalRotate(go, v3, _time, engine::RotateMode::FastBeyond360);
    if (!t) return;
    t->SetEase(engine::Ease::Linear);
    if (isloop) t->SetLoops(-1, engine::LoopType::Restart);
}

}  // namespace host
