#pragma once

#include <memory>

#include "engine/assets/Texture2D.h"
#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "host/ui/FrameSprites.h"

namespace host {

// A sheet cut from one texture into hCount × VCount cells (rows from the bottom), played row
// by row: the row is the action, a frame advances once more than 1 / Fps seconds gathered.
// Without a texture the node is switched off; a one-shot run switches its node off at its
// end, keeping its last frame.
class UITextureAnimation : public engine::Behaviour {
    GH_TYPE_BODY(UITextureAnimation)

public:
    int hCount = 4;  // columns
    int VCount = 4;  // rows
    int Fps = 10;
    bool isNative = true;
    bool loop = true;

    engine::Texture2D* GetTexture() const { return texture_.get(); }
    void SetTextureValue(const engine::Value& texture) {
        texture_ = engine::RawImage::ResolveTexture(texture);
    }

    void Play();
    void SetStop(bool flag) { stop_ = flag; }
    void SetAction(int act);
    void SetSprite(const engine::Value& sprites);
    void SetTexture(const engine::Value& texture);
    const SpriteList& Sprites() const { return sprites_; }
    int CurrentAction() const { return action_; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void Cut();
    void Show(int column);

    std::shared_ptr<engine::Texture2D> texture_;
    SpriteList sprites_;
    engine::Ref<engine::Image> image_;
    bool stop_ = false;
    int action_ = 0;
    float accumulator_ = 0;
    int counter_ = 0;
};

}  // namespace host
