#pragma once

#include <memory>
#include <vector>

#include "engine/tween/Tween.h"

namespace engine {

// Tweens and callbacks on one time line. A tween added to a sequence leaves the manager's own
// list: the sequence plays it, its delay becoming its place on the time line and its finite
// loops part of its length. Nested tweens take their start values when the sequence first
// reaches them, so appended moves of one value chain from where the previous one ended.
//
// Children are shown in the order they were added, so where two overlap on one value the later
// one wins. Callbacks fire when the play head passes their time going forwards (a yoyo's way
// back fires none). Sequences are linear unless eased.
class Sequence : public Tween {
    GH_TYPE_BODY(Sequence)

public:
    Sequence();

    // Each refuses (logs, and returns the sequence unchanged) a tween that is already in a
    // sequence, killed, or the sequence itself.
    Sequence* Append(Tween* tween);
    Sequence* Prepend(Tween* tween);
    // At the same time as the last tween appended or inserted.
    Sequence* Join(Tween* tween);
    Sequence* Insert(float atPosition, Tween* tween);
    Sequence* AppendInterval(float seconds);
    Sequence* PrependInterval(float seconds);
    Sequence* AppendCallback(TweenCallback cb);
    Sequence* InsertCallback(float atPosition, TweenCallback cb);

protected:
    void Apply(float eased, int loop) override;
    void ResetToStart() override;
    Ease DefaultEase() const override { return Ease::Linear; }

private:
    struct Item {
        std::shared_ptr<Tween> tween;  // null for a callback
        TweenCallback callback;
        float start = 0;
        float length = 0;
    };
    bool Adopt(Tween* tween);
    Sequence* Place(float at, Tween* tween);
    // Moves the play head from `from` to `to` (seconds on the time line); `from` < 0 is the
    // very start of a loop, so that callbacks at 0 fire.
    void Render(float from, float to);

    std::vector<Item> items_;
    float lastPlaced_ = 0;
    float head_ = -1;
    int headLoop_ = 0;
};

}  // namespace engine
