#include "engine/core/Keyboard.h"

#include <array>

#include "engine/core/Engine.h"

namespace engine {
namespace {

constexpr size_t kKeys = static_cast<size_t>(kKeyCount);

constexpr const char* kNames[kKeys] = {"Escape", "Return", "Space", "Backspace", "Delete", "Left",
                                       "Right",  "Up",     "Down",  "Home",      "End",    "Tab"};

struct KeyState {
    bool held = false;
    int downFrame = -1;
    int upFrame = -1;
};

// Per engine, so that a press never leaks into a later engine (one may well be built at the
// same address as the last).
struct KeyStates {
    KeyStates() = default;
    explicit KeyStates(Engine&) {}
    std::array<KeyState, kKeys> keys{};
};

KeyStates& Current() {
    static KeyStates none;
    Engine* engine = Engine::Current();
    return engine ? engine->Extension<KeyStates>() : none;
}

KeyState& Key(KeyCode key) {
    return Current().keys[static_cast<size_t>(key)];
}

// The frame a report counts for: the one whose input is being gathered, else the next.
int FrameOfReport() {
    Engine* engine = Engine::Current();
    if (!engine) return 0;
    return engine->InInputPhase() ? engine->frameCount : engine->frameCount + 1;
}

bool InThisFrame(int frame) {
    Engine* engine = Engine::Current();
    return engine && frame == engine->frameCount;
}

}  // namespace

void Keyboard::Press(KeyCode key) {
    KeyState& k = Key(key);
    // An auto-repeating held key is not a new press.
    if (k.held) return;
    k.held = true;
    k.downFrame = FrameOfReport();
}

void Keyboard::Release(KeyCode key) {
    KeyState& k = Key(key);
    // A release without a press (the window gained focus with the key down) is no key-up.
    if (!k.held) return;
    k.held = false;
    k.upFrame = FrameOfReport();
}

bool Keyboard::GetKeyDown(KeyCode key) {
    return InThisFrame(Key(key).downFrame);
}

bool Keyboard::GetKeyUp(KeyCode key) {
    return InThisFrame(Key(key).upFrame);
}

bool Keyboard::GetKey(KeyCode key) {
    return Key(key).held;
}

bool Keyboard::AnyKey() {
    for (const KeyState& k : Current().keys)
        if (k.held || InThisFrame(k.downFrame)) return true;
    return false;
}

bool Keyboard::AnyKeyDown() {
    for (const KeyState& k : Current().keys)
        if (InThisFrame(k.downFrame)) return true;
    return false;
}

const char* KeyName(KeyCode key) {
    return kNames[static_cast<size_t>(key)];
}

std::optional<KeyCode> KeyFromName(std::string_view name) {
    for (size_t k = 0; k < kKeys; ++k)
        if (name == kNames[k]) return static_cast<KeyCode>(k);
    return std::nullopt;
}

}  // namespace engine
