#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"

namespace host {

// An endlessly scrolling background: moves left by speed.x and up by speed.y units a second,
// jumping back by its own size once it has gone a whole size left or down.
class UIInfiniteScroller : public engine::Behaviour {
    GH_TYPE_BODY(UIInfiniteScroller)

public:
    engine::Vector2 speed;

    void Play() { SetEnabled(true); }
    void Stop() { SetEnabled(false); }

protected:
    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::RectTransform> mRect;
    engine::Vector2 mSize;
};

}  // namespace host
