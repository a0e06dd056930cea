#pragma once

#include "engine/core/Component.h"
#include "engine/core/ScriptFunction.h"
#include "engine/ui/Image.h"
#include "host/ui/FrameSprites.h"

namespace host {

// A flip-book of sprites on the node's image, one frame every 1 / fps seconds of game time
// (at most one frame per update; the remainder carries over). A one-shot run keeps its last
// sprite, calls onComplete with the node and, if asked, destroys the node.
class UISpriteAnimation : public engine::Behaviour {
    GH_TYPE_BODY(UISpriteAnimation)

public:
    int fps = 8;
    bool isPlay = true;
    bool isLoop = true;
    bool isSnap = true;  // resize the image to each sprite's native size
    bool isDestroyOnFinish = false;
    engine::ScriptFunctionRef onComplete;

    const SpriteList& GetSprites() const { return sprites_; }
    // Stores them and shows the first.
    void SetSpritesValue(const engine::Value& sprites);
    void SetSprites(const engine::Value& sprites);  // also recomputes the step
    int GetFps() const { return fps; }
    void SetFps(int value);
    float GetLength() const;

    void SetAnimData();
    void SetAnimSprite();
    void StartAnim();
    // From the first frame again; the next frame change shows the second sprite.
    void Play();
    void Stop() { isPlay = false; }
    int FrameIndex() const { return index_; }

protected:
    void Start() override { StartAnim(); }
    void Update() override;

private:
    void Show(int k);

    SpriteList sprites_;
    float accumulator_ = 0;
    float step_ = 0;
    int index_ = 0;
    engine::Ref<engine::Image> image_;
};

}  // namespace host
