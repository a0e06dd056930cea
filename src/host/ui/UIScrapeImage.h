#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/ScriptFunction.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/RectOffset.h"

namespace engine {
class Image;
class Node;
class Texture2D;
}  // namespace engine

namespace host {

// A scratch card: while the pointer is down over the image, a round brush clears the alpha
// of a writable copy of its sprite. Texels cleared with the brush centre inside the
// interaction area (the texture less `padding`) count; once `percent` of that area is
// counted, `onFinish` runs once and scratching stops until Reset.
class UIScrapeImage : public engine::Behaviour,
                      public engine::IPointerDownHandler,
                      public engine::IPointerUpHandler {
    GH_TYPE_BODY(UIScrapeImage)

public:
    engine::RectOffset padding;
    int radius = 10;
    float percent = 1;
    engine::ScriptFunctionRef onStart, onFinish;

    void Reset();
    void OnPointerDown(engine::PointerEventData* data) override;
    void OnPointerUp(engine::PointerEventData* data) override;
    // One brush stroke at texel (x, y), rows counted from the bottom.
    void Scratch(int x, int y);

    engine::Texture2D* texture() const { return mTexture.get(); }
    engine::Rect mInteraction;
    int mTotalPixels = 0, mChangePixels = 0;
    bool mIsDown = false;

protected:
    void Start() override;
    void Update() override;

private:
    engine::Image* mImage = nullptr;
    engine::Node* mTransform = nullptr;
    std::shared_ptr<engine::Texture2D> mTexture;
};

}  // namespace host
