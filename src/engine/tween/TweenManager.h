#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tweener.h"

namespace engine {

// The tweens of one engine, advanced in the frame's tween phase (right after the components'
// update) by the frame's scaled time, or unscaled time for tweens that ask for it, in the order
// they were made. Tweens made during the phase (in a callback) wait for the next frame.
class TweenManager {
public:
    explicit TweenManager(Engine& engine);
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    static TweenManager& Of(Engine& engine) { return engine.Extension<TweenManager>(); }
    // The current engine's.
    static TweenManager& Current();

    // A tween of a value through a getter and a setter: float, Vector2, Vector3 or Color.
    //   TweenManager::Current().To<Color>([&] { return c; }, [&](Color v) { c = v; }, red, 1);
    template <class T>
    Tweener* To(std::function<T()> get, std::function<void(T)> set, T end, float duration) {
        return static_cast<Tweener*>(Add(Tweener::Make<T>(std::move(get), std::move(set), end,
                                                          duration)));
    }
    Sequence* NewSequence();
    // Takes a tween made elsewhere (paths, shortcuts) into the list.
    Tween* Add(std::shared_ptr<Tween> tween);

    // Each returns how many tweens it killed; with complete = true they first jump to the end.
    int Kill(const Object* target, bool complete = false);
    int Kill(const std::string& id, bool complete = false);
    int KillAll(bool complete = false);
    int Pause(const Object* target);
    int Play(const Object* target);
    int Complete(const Object* target);
    // Live tweens of a target (or all, for null), in the manager's list only.
    std::vector<Tween*> TweensOf(const Object* target) const;
    bool IsTweening(const Object* target) const { return !TweensOf(target).empty(); }
    // Tweens not yet killed, sequences' children not counted.
    int ActiveCount() const;

    // Multiplies every tween's time, scaled and unscaled alike.
    float timeScale = 1;

    void Update(float scaledDelta, float unscaledDelta);

private:
    void Sweep();

    Engine& engine_;
    int hook_ = 0;
    std::vector<std::shared_ptr<Tween>> tweens_;
    std::vector<std::shared_ptr<Tween>> pending_;
    bool updating_ = false;
};

}  // namespace engine
