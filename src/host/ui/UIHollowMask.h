#pragma once

#include <array>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class Image;
class Node;
}  // namespace engine

namespace host {

// A full-screen dimmer with a rectangular hole, for tutorials: the image on the node draws
// with the hollow-mask material, whose hole is set in UI units from the screen's centre. Play
// shrinks the hole from the whole screen to its rectangle in ANIM_TIME seconds; the component
// runs per frame only while that lasts.
class UIHollowMask : public engine::Behaviour {
    GH_TYPE_BODY(UIHollowMask)

public:
    static constexpr float ANIM_TIME = 0.15f;
    static constexpr const char* kMaterialPath = "Shaders/MaskHollow.mat";

    // pivot != 0 moves the hole up by half the screen height times pivot.
    void Set(float x, float y, float w, float h, float pivot);
    // The hole over another node: its position seen from the image's parent, its size delta.
    void Set(engine::Node* trans, float pivot);
    void Play();
    // Writes the hole into the material: centre and half-size as fractions of the screen.
    void RawSet(float x, float y, float w, float h);

    bool mIsStart = false;
    engine::Vector2 mSceneSize;
    engine::Rect mRect;
    float mTime = 0;
    std::array<float, 4> mSpeed{};

protected:
    void Start() override;
    void Update() override;

private:
    void Begin();
    engine::Image* mImage = nullptr;
};

}  // namespace host
