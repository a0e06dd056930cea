#pragma once

#include <string>
#include <vector>

#include "engine/core/Keyboard.h"

namespace engine {

class InputField;

// Typed text on its way from the device to the focused input field: committed text, the
// input method's composition in progress, and editing keys (with their repeats). A window
// backend (or a test) reports them between frames; the focused field takes them in its next
// update. Main thread only.
class TextInput {
public:
    struct Event {
        enum Kind { Commit, Compose, Key } kind;
        std::string text;  // Commit, Compose
        KeyCode key = KeyCode::Return;
    };
    static void Commit(std::string utf8);
    static void Compose(std::string utf8);
    static void Key(KeyCode key);

    // The field typing goes to; null when none (then nothing is kept).
    static InputField* Focused();
    static void SetFocused(InputField* field);
    // Whether a backend should collect text now (a field has the focus).
    static bool Wanted() { return Focused() != nullptr; }

    static std::vector<Event> Take();
};

}  // namespace engine
