#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Engine;

// A recorded pointer session, replayed frame by frame: one event a line,
//   FRAME down|move|up X Y
//   FRAME scroll X Y NOTCHES
// with FRAME the engine frame in which it happens (1 is the first), X and Y screen pixels from
// the lower-left corner, and NOTCHES the wheel's turn (positive away from the user). A move
// without a press is a mouse hovering. Blank lines and lines starting with '#' are skipped.
class InputScript {
public:
    enum class Action { Down, Move, Up, Scroll };
    struct Event {
        int frame;
        Action action;
        Vector2 position;
        float notches;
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
