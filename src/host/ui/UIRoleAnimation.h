#pragma once

#include "host/ui/FrameSprites.h"

namespace host {

// A character sheet played on the node's image: the sprites hold hCount frames of action 0,
// then hCount of action 1, and so on; the current action's frames cycle. A frame advances once
// more than 1 / fps seconds have gathered. Frames the sprites do not hold are not shown.
class UIRoleAnimation : public SpriteFlipBook {
    GH_TYPE_BODY(UIRoleAnimation)

public:
    int ani_Act = 0;
    int hCount = 4;  // frames per action
    int VCount = 4;  // number of actions, kept for scripts

    // Stores them and shows frame 0 of the current action on the image already held.
    void SetSprites(const engine::Value& sprites);
    // Another action starts at its frame 0; the running one carries on.
    void SetAct(int act);

protected:
    void Start() override;
    void Update() override;
    void Show(int frame) override;
};

}  // namespace host
