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
// end drag. The nodes under the pointer hear it enter and leave them (a mouse in a window moves
// without a press; a touch enters where it presses), and a wheel turned over a node reaches the
// nearest scroll handler at or above it.
class EventSystem : public Behaviour {
    GH_TYPE_BODY(EventSystem)

public:
    static EventSystem* Current();

    float dragThreshold = 10;
    // Queued for the next input phase; positions in screen pixels, origin lower left.
    void PointerDown(Vector2 position);
    void PointerMove(Vector2 position);
    void PointerUp(Vector2 position);
    // Wheel notches over a position; y positive turns away from the user.
    void PointerScroll(Vector2 position, Vector2 notches);
    // The pointer left the screen (a mouse leaving the window): everything under it is left.
    void PointerLeave();
    // Runs what is queued now, outside the frame (tools).
    void ProcessQueued();
    bool IsPointerPressed() const { return pressed_; }
    // Where the pointer was last seen, and the frames in which it last went down and up
    // (0 before the first), for scripts that poll the pointer instead of listening.
    Vector2 PointerPosition() const { return lastPosition_; }
    int PressFrame() const { return pressFrame_; }
    int ReleaseFrame() const { return releaseFrame_; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    enum class Action { Down, Move, Up, Scroll, Leave };
    struct Input {
        Action action;
        Vector2 position;
        Vector2 notches;
    };
    void Down(Vector2 p);
    void Move(Vector2 p);
    void Up(Vector2 p);
    Node* HitAt(Vector2 p);
    void Scroll(Vector2 p, Vector2 notches);
    // Sends exits to the nodes no longer under the pointer and enters to those newly under it.
    void Hover(Node* hit, Vector2 p);

    std::vector<Input> queue_;
    std::shared_ptr<PointerEventData> pointer_;
    std::shared_ptr<PointerEventData> hover_;
    std::vector<Ref<Node>> hovered_;  // the hit node first, then its ancestors
    bool pressed_ = false;
    Vector2 lastPosition_;
    int pressFrame_ = 0, releaseFrame_ = 0;
    int hook_ = 0;
};

}  // namespace engine
