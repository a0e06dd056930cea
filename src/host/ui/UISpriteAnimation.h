#pragma once

#include "host/ui/FrameSprites.h"

namespace host {

// A flip-book of sprites on the node's image, one frame every 1 / fps seconds of game time
// (at most one frame per update; the remainder carries over). A one-shot run keeps its last
// sprite, calls onComplete with the node and, if asked, destroys the node.
class UISpriteAnimation : public SpriteFlipBook {
    GH_TYPE_BODY(UISpriteAnimation)

public:
    bool isDestroyOnFinish = false;

    void SetSprites(const engine::Value& sprites);  // also recomputes the step
    int GetFps() const { return fps; }
    void SetFps(int value);

protected:
    void Start() override { StartAnim(); }
    void Update() override;
    void Show(int frame) override { ShowSprite(static_cast<size_t>(frame)); }
};

}  // namespace host
