/*
 * Turns a text of timed pointer and key events into a list and replays it against a running
 * engine. Parse reads the whole text before anything is replayed and throws at the first bad line;
 * what it accepts stays in file order, with frames that do not decrease. Attach copies that list
 * into a hook on the input phase, which walks it with a single forward cursor and hands over the
 * events whose frame has come: keys to Keyboard, pointer events to the current event system.
 */
#include "engine/ui/InputScript.h"

#include <memory>
#include <sstream>
#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/ui/EventSystem.h"

namespace engine {

InputScript InputScript::Parse(const std::string& text, const std::string& source) {
    InputScript script;
    std::istringstream in(text);
    std::string line;
    int number = 0, lastFrame = 0;
    while (std::getline(in, line)) {
        // Skipped lines are counted too, so the number in an error is the line's place in the
        // text.
        ++number;
        size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#') continue;
        std::istringstream fields(line);
        Event e{};
        std::string action, rest;
        // Throws, so the code after a call to it is not reached; the key dereferenced below is
        // therefore present.
        auto fail = [&](const std::string& why) {
            throw std::runtime_error(source + ":" + std::to_string(number) + ": " + why);
        };
        if (!(fields >> e.frame >> action))
            fail("expected 'FRAME down|move|up X Y', 'FRAME scroll X Y NOTCHES' or 'FRAME keydown|keyup KEY'");
        if (action == "keydown" || action == "keyup") {
            std::string name;
            if (!(fields >> name)) fail("expected the name of a key after '" + action + "'");
            std::optional<KeyCode> key = KeyFromName(name);
            if (!key) fail("no key is named '" + name + "'");
            e.key = *key;
            e.action = action == "keydown" ? Action::KeyDown : Action::KeyUp;
            if (fields >> rest) fail("unexpected '" + rest + "' after the key");
        } else if (!(fields >> e.position.x >> e.position.y)) {
            fail("expected 'FRAME down|move|up X Y', 'FRAME scroll X Y NOTCHES' or 'FRAME keydown|keyup KEY'");
        } else if (action == "scroll" && !(fields >> e.notches)) {
            fail("expected the wheel's notches");
        } else if (fields >> rest) {
            // A scroll has had its notches read by the condition above, so anything still left is
            // surplus: "5 down 10 20 30" fails here over "30".
            fail("unexpected '" + rest + "' after the position");
        } else if (action == "scroll")
            e.action = Action::Scroll;
        else if (action == "down")
            e.action = Action::Down;
        else if (action == "move")
            e.action = Action::Move;
        else if (action == "up")
            e.action = Action::Up;
        else
            fail("unknown action '" + action + "'");
        if (e.frame < 1) fail("frames count from 1");
        // Equal frames pass, so several events can share one frame and replay in file order.
        // Attach relies on this order, since it stops at the first event not yet due.
        if (e.frame < lastFrame) fail("frames must not go backwards");
        lastFrame = e.frame;
        script.events_.push_back(e);
    }
    return script;
}

void InputScript::Attach(Engine& engine) const {
    // The hook shares ownership of the copied events and the cursor, so the script itself may go
    // away after this call. The engine is held by a bare pointer.
    auto events = std::make_shared<std::vector<Event>>(events_);
    auto next = std::make_shared<size_t>(0);
    Engine* e = &engine;
    // Frames count from the attachment, so a session recorded after the start-up replays the
    // same however long the start-up took.
    const auto base = engine.frameCount;
    engine.AddPhaseHook(FramePhase::Input, [events, next, e, base] {
        EventSystem* es = EventSystem::Current();
        // With base 40, an event of frame 3 is due once frameCount reaches 43. The comparison is
        // <= so that an event held up past its frame is still delivered.
        while (*next < events->size() && (*events)[*next].frame <= e->frameCount - base) {
            const Event& ev = (*events)[*next];
            if (ev.action == Action::KeyDown || ev.action == Action::KeyUp) {
                ++*next;
                if (ev.action == Action::KeyDown)
                    Keyboard::Press(ev.key);
                else
                    Keyboard::Release(ev.key);
                continue;
            }
            // Pointer events wait for a UI to take them.
            if (!es) break;
            // The cursor moves only once an event system is there, so a waiting pointer event
            // stays next in line and is late rather than lost. Key events behind it wait as well.
            ++*next;
            if (ev.action == Action::Down)
                es->PointerDown(ev.position);
            else if (ev.action == Action::Move)
                es->PointerMove(ev.position);
            else if (ev.action == Action::Scroll)
                es->PointerScroll(ev.position, {0, ev.notches});
            else
                es->PointerUp(ev.position);
        }
        // Runs at each call of the hook, after the frame's events went in, even when none was due
        // or the script is used up.
        if (es) es->ProcessQueued();
    });
}

}  // namespace engine
