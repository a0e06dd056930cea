#pragma once

#include <memory>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/core/Component.h"
#include "engine/core/ScriptFunction.h"
#include "engine/core/Value.h"
#include "engine/ui/Image.h"

namespace host {

using SpriteList = std::vector<std::shared_ptr<engine::Sprite>>;

// The sprites a script or template hands a flip-book: a list of sprites or of asset paths.
SpriteList SpritesFrom(const engine::Value& value);

// What the sprite flip-books share: sprites shown on the node's image (resized to each
// sprite's native size with isSnap), a clock that turns one frame every 1 / fps seconds of game
// time (at most one frame per update; the remainder carries over), and a run that loops or ends
// once with onComplete called with the node.
class SpriteFlipBook : public engine::Behaviour {
public:
    int fps = 8;
    bool isPlay = true;
    bool isLoop = true;
    bool isSnap = true;
    engine::ScriptFunctionRef onComplete;

    const SpriteList& GetSprites() const { return sprites_; }
    // Stores them and shows the first frame.
    void SetSpritesValue(const engine::Value& sprites);
    float GetLength() const;

    void SetAnimData();
    // Takes the node's image if none is held yet and shows the first frame.
    void SetAnimSprite();
    void StartAnim();
    // From the first frame again; the next frame change shows the second.
    void Play();
    void Stop() { isPlay = false; }
    int FrameIndex() const { return index_; }

protected:
    // Frame `frame` of the run, however the sprites hold it.
    virtual void Show(int frame) = 0;
    // Puts sprite k on the image; one the sprites do not hold is not shown.
    void ShowSprite(size_t k);
    // Moves the clock on by this update's game time over a run of `frames`; a frame turns once
    // the time gathered reaches a step (or only passes it, with `strictlyMore`). True when a
    // one-shot run has just ended, after onComplete.
    bool Advance(int frames, bool strictlyMore);

    SpriteList sprites_;
    float accumulator_ = 0;
    float step_ = 0;
    int index_ = 0;
    engine::Ref<engine::Image> image_;
};

}  // namespace host
