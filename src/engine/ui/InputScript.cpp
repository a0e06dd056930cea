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
        ++number;
        size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#') continue;
        std::istringstream fields(line);
        Event e{};
        std::string action, rest;
        auto fail = [&](const std::string& why) {
            throw std::runtime_error(source + ":" + std::to_string(number) + ": " + why);
        };
        if (!(fields >> e.frame >> action >> e.position.x >> e.position.y))
            fail("expected 'FRAME down|move|up X Y' or 'FRAME scroll X Y NOTCHES'");
        if (action == "scroll" && !(fields >> e.notches)) fail("expected the wheel's notches");
        if (fields >> rest) fail("unexpected '" + rest + "' after the position");
        if (action == "scroll")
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
        if (e.frame < lastFrame) fail("frames must not go backwards");
        lastFrame = e.frame;
        script.events_.push_back(e);
    }
    return script;
}

void InputScript::Attach(Engine& engine) const {
    auto events = std::make_shared<std::vector<Event>>(events_);
    auto next = std::make_shared<size_t>(0);
    Engine* e = &engine;
    // Frames count from the attachment, so a session recorded after the start-up replays the
    // same however long the start-up took.
    const auto base = engine.frameCount;
    engine.AddPhaseHook(FramePhase::Input, [events, next, e, base] {
        EventSystem* es = EventSystem::Current();
        if (!es) return;
        while (*next < events->size() && (*events)[*next].frame <= e->frameCount - base) {
            const Event& ev = (*events)[(*next)++];
            if (ev.action == Action::Down)
                es->PointerDown(ev.position);
            else if (ev.action == Action::Move)
                es->PointerMove(ev.position);
            else if (ev.action == Action::Scroll)
                es->PointerScroll(ev.position, {0, ev.notches});
            else
                es->PointerUp(ev.position);
        }
        es->ProcessQueued();
    });
}

}  // namespace engine
