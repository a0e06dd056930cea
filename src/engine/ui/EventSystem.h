#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

// Turns one pointer's raw presses, moves and releases into handler calls, in the engine's input
// phase: press and release to the press handler, click when the release lands on the node that
// was pressed, begin drag once the pointer has moved `dragThreshold` pixels, then drag, drop and
// end drag.
class EventSystem : public Behaviour {
    GH_TYPE_BODY(EventSystem)

public:
    static EventSystem* Current();

    float dragThreshold = 10;
    // Queued for the next input phase; positions in screen pixels, origin lower left.
    void PointerDown(Vector2 position);
    void PointerMove(Vector2 position);
    void PointerUp(Vector2 position);
    // Runs what is queued now, outside the frame (tools).
    void ProcessQueued();
    bool IsPointerPressed() const { return pressed_; }
    // Where the pointer was last seen, in screen pixels: what a component polling the pointer
    // every frame (a brush) reads.
    Vector2 PointerPosition() const { return lastPosition_; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    enum class Action { Down, Move, Up };
    struct Input {
        Action action;
        Vector2 position;
    };
    void Down(Vector2 p);
    void Move(Vector2 p);
    void Up(Vector2 p);
    Node* HitAt(Vector2 p);

    std::vector<Input> queue_;
    std::shared_ptr<PointerEventData> pointer_;
    bool pressed_ = false;
    Vector2 lastPosition_;
    int hook_ = 0;
};

}  // namespace engine
