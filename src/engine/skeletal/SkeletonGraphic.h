#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/skeletal/AnimationState.h"
#include "engine/ui/Graphic.h"

namespace engine::skeletal {

// Draws a skeleton inside a canvas as one textured mesh in its own space (skeleton units are
// the graphic's units, the origin its pivot), posed every frame by its animation state.
// Masks clip it like any graphic; pointer hits test the bounds of its current pose.
class SkeletonGraphic : public Graphic {
    GH_TYPE_BODY(SkeletonGraphic)

public:
    std::string startingAnimation;
    bool startingLoop = true;
    std::string initialSkinName;
    // A frozen graphic neither advances nor poses; it keeps showing its last pose.
    bool freeze = false;
    // Advance with real time, so that a paused game time (time scale 0) does not stop it.
    bool unscaledTime = false;
    float timeScale = 1;

    SkeletonData* GetSkeletonData() const { return data_.get(); }
    // A skeleton object, an asset path of a loaded bundle, or nil.
    void SetSkeletonDataValue(const Value& value);
    void SetSkeletonData(std::shared_ptr<SkeletonData> data);
    // A fresh skeleton and state for the data, with the starting skin and animation.
    void Initialize();

    Skeleton* GetSkeleton() const { return skeleton_.get(); }
    AnimationState* GetAnimationState() const { return state_.get(); }
    bool IsValid() const { return skeleton_ != nullptr; }

    // Notifications of whichever state the graphic holds, across re-initialisation.
    int AddStateListener(AnimationState::Listener listener);
    void RemoveStateListener(int id);

    // Advances by `delta` seconds of animation time and poses.
    void Advance(float delta);
    // The current pose's vertices, in the graphic's space; empty without a skeleton.
    Rect Bounds() const;
    bool ContainsWorldPoint(Vector2 point) const override;
    Texture2D* GetMainTexture() const override;

    void SetStartingAnimation(std::string name);
    const std::string& GetStartingAnimation() const { return startingAnimation; }

protected:
    void Update() override;
    void OnPopulateMesh(VertexHelper& vh) override;

private:
    // Calls `fn(slot, attachment, worldVertices)` for every shown attachment in draw order.
    template <class F>
    void ForEachAttachment(F&& fn) const;

    std::shared_ptr<SkeletonData> data_;
    std::shared_ptr<Skeleton> skeleton_;
    std::shared_ptr<AnimationState> state_;
    std::vector<std::pair<int, AnimationState::Listener>> listeners_;
    int nextListener_ = 1;
    mutable std::vector<float> scratch_;
};

}  // namespace engine::skeletal
