#include "engine/core/Keyboard.h"

#include <array>

#include "engine/core/Engine.h"

namespace engine {
namespace {

constexpr size_t kKeys = static_cast<size_t>(KeyCode::Tab) + 1;

struct KeyState {
    bool held = false;
    int downFrame = -1;
};

// Per engine, so that a press never leaks into a later engine (one may well be built at the
// same address as the last).
struct KeyStates {
    KeyStates() = default;
    explicit KeyStates(Engine&) {}
    std::array<KeyState, kKeys> keys{};
};

KeyState& Key(KeyCode key) {
    static KeyStates none;
    Engine* engine = Engine::Current();
    KeyStates& states = engine ? engine->Extension<KeyStates>() : none;
    return states.keys[static_cast<size_t>(key)];
}

int FollowingFrame() {
    Engine* engine = Engine::Current();
    return engine ? engine->frameCount + 1 : 0;
}

}  // namespace

void Keyboard::Press(KeyCode key) {
    KeyState& k = Key(key);
    // An auto-repeating held key is not a new press.
    if (k.held) return;
    k.held = true;
    k.downFrame = FollowingFrame();
}

void Keyboard::Release(KeyCode key) {
    Key(key).held = false;
}

bool Keyboard::GetKeyDown(KeyCode key) {
    Engine* engine = Engine::Current();
    return engine && Key(key).downFrame == engine->frameCount;
}

bool Keyboard::GetKey(KeyCode key) {
    return Key(key).held;
}

}  // namespace engine
