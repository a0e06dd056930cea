#pragma once

#include <optional>
#include <string_view>

namespace engine {

class Engine;

enum class KeyCode { Escape, Return, Space, Backspace, Delete, Left, Right, Up, Down, Home, End, Tab };

// The keys by the names scripts and recorded sessions use ("Escape", "Left").
const char* KeyName(KeyCode key);
std::optional<KeyCode> KeyFromName(std::string_view name);
inline constexpr int kKeyCount = static_cast<int>(KeyCode::Tab) + 1;

// Key state as the frame sees it. Presses and releases reported between frames (by a test) or
// in a frame's input phase (by the window, or a replayed session) count for the frame about to
// run or running, so a key that went down and up again before that frame still reads as pressed
// and released in it. Reports later in a frame count for the next one. Main thread only.
class Keyboard {
public:
    static void Press(KeyCode key);
    static void Release(KeyCode key);

    // Whether the key went down in the current frame of the current engine.
    static bool GetKeyDown(KeyCode key);
    // Whether the key went up in the current frame.
    static bool GetKeyUp(KeyCode key);
    // Whether the key is held.
    static bool GetKey(KeyCode key);
    // Whether any key is held, or went down in the current frame.
    static bool AnyKey();
    static bool AnyKeyDown();
};

}  // namespace engine
