#pragma once

namespace engine {

class Engine;

enum class KeyCode { Escape, Return, Space, Backspace, Delete, Left, Right, Up, Down, Home, End, Tab };

// Key state as the frame sees it. A window backend (or a test) reports presses and releases
// between frames; they count for the next frame, so a key that went down and up again before
// that frame still reads as pressed in it. Main thread only.
class Keyboard {
public:
    static void Press(KeyCode key);
    static void Release(KeyCode key);

    // Whether the key went down in the current frame of the current engine.
    static bool GetKeyDown(KeyCode key);
    // Whether the key is held.
    static bool GetKey(KeyCode key);
};

}  // namespace engine
