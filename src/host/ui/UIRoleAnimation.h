#pragma once

#include "engine/core/Component.h"
#include "engine/core/ScriptFunction.h"
#include "engine/ui/Image.h"
#include "host/ui/FrameSprites.h"

namespace host {

// A character sheet played on the node's image: the sprites hold hCount frames of action 0,
// then hCount of action 1, and so on; the current action's frames cycle. A frame advances once
// more than 1 / fps seconds have gathered. Frames the sprites do not hold are not shown.
class UIRoleAnimation : public engine::Behaviour {
    GH_TYPE_BODY(UIRoleAnimation)

public:
    int fps = 8;
    bool isSnap = true;
    bool isLoop = true;
    bool isPlay = true;
    int ani_Act = 0;
    int hCount = 4;  // frames per action
    int VCount = 4;  // number of actions, kept for scripts
    engine::ScriptFunctionRef onComplete;

    const SpriteList& GetSprites() const { return sprites_; }
    void SetSpritesValue(const engine::Value& sprites);
    // Stores them and shows frame 0 of the current action on the image already held.
    void SetSprites(const engine::Value& sprites);
    float GetLength() const;

    void SetAnimData();
    void SetAnimSprite();
    void StartAnim();
    void Play();
    void Stop() { isPlay = false; }
    // Another action starts at its frame 0; the running one carries on.
    void SetAct(int act);
    int FrameIndex() const { return index_; }

protected:
    void Start() override;
    void Update() override;

private:
    void Show(int frame);

    SpriteList sprites_;
    float accumulator_ = 0;
    float step_ = 0;
    int index_ = 0;
    engine::Ref<engine::Image> image_;
};

}  // namespace host
