#pragma once

#include <deque>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Value.h"

namespace engine {
class Text;
}

namespace host {

// Recent errors, exceptions and script lines in red over the top-left corner of the screen,
// for diagnosis on devices. It comes up with the first CreateInstance or recorded line, then
// shows every error and exception the platform log reports; once its node is destroyed it
// stays off for the rest of the process.
class UIDebug : public engine::Behaviour {
    GH_TYPE_BODY(UIDebug)

public:
    static constexpr size_t kMaxLines = 21;

    static void CreateInstance();
    // Records each line of `s` (split at line feeds); an empty text records nothing.
    static void Log(const std::string& s);
    // Records the values' text forms joined by ", " as one line.
    static void Log(const std::vector<engine::Value>& objs);
    static void Clear();
    // There is no debug line drawing here; bounds are accepted and not drawn.
    static void DrawBounds(const engine::Bounds& b);

    static const std::deque<std::string>& Lines() { return mLines; }
    static UIDebug* Instance() { return mInstance; }
    // Back to "never created", for tests that need a fresh process state.
    static void ResetForTests();

protected:
    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    static void Record(const std::string& line);

    static std::deque<std::string> mLines;
    static UIDebug* mInstance;
    static bool mRayDebug;
    static int mLogHandler;
    std::vector<engine::Text*> mLabels;
};

}  // namespace host
