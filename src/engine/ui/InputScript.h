#pragma once

#include <string>
#include <vector>

#include "engine/core/Keyboard.h"
#include "engine/core/Math.h"

namespace engine {

class Engine;

// A recorded input session, replayed frame by frame: one event a line,
//   FRAME down|move|up X Y      the pointer
//   FRAME scroll X Y NOTCHES    the mouse wheel
//   FRAME keydown|keyup KEY     a key by its name ("Escape", "Left")
// with FRAME the engine frame in which it happens (1 is the first), X and Y screen pixels from
// the lower-left corner, and NOTCHES the wheel's turn (positive away from the user). A move
// without a press is a mouse hovering. Blank lines and lines starting with '#' are skipped.
class InputScript {
public:
    enum class Action { Down, Move, Up, Scroll, KeyDown, KeyUp };
    struct Event {
        int frame;
        Action action;
        Vector2 position;
        float notches = 0;
        KeyCode key = KeyCode::Escape;
    };

    // Throws std::runtime_error naming `source` and the line at fault.
    static InputScript Parse(const std::string& text, const std::string& source);
    const std::vector<Event>& Events() const { return events_; }

    // Hands each event to the current event system in the input phase of its frame.
    void Attach(Engine& engine) const;

private:
    std::vector<Event> events_;
};

}  // namespace engine
