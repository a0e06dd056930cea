/*
 * Types into an offscreen window with synthetic SDL events and checks what an input field holds,
 * shows and submits. Pushed events only wait in SDL's queue, so frames are run after each batch
 * before the field or its label is read. The label can run ahead of the field's text while a
 * composition is open, which is why the two are compared separately.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/SceneLoader.h"
#include "engine/io/Device.h"
#include "engine/render/Window.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

#include "OffscreenSession.h"

namespace engine {
namespace {

// Queues a press and its release. The key code set for the press stays in the struct when the type
// changes, so both events name the same key.
void PushKey(SDL_Keycode code) {
    SDL_Event ev{};
    ev.type = ev.key.type = SDL_KEYDOWN;
    ev.key.keysym.sym = code;
    SDL_PushEvent(&ev);
    ev.type = ev.key.type = SDL_KEYUP;
    SDL_PushEvent(&ev);
}

// Text goes into a fixed buffer inside the event. The event starts zeroed and the last byte is
// never copied over, so text that is too long is cut but still terminated.
void PushText(const char* utf8, bool composing = false) {
    SDL_Event ev{};
    if (composing) {
        ev.type = ev.edit.type = SDL_TEXTEDITING;
        std::strncpy(ev.edit.text, utf8, sizeof ev.edit.text - 1);
    } else {
        ev.type = ev.text.type = SDL_TEXTINPUT;
        std::strncpy(ev.text.text, utf8, sizeof ev.text.text - 1);
    }
    SDL_PushEvent(&ev);
}

// A session typed into a window on SDL's offscreen display: a click focuses the field, text,
// an input method's composition, editing keys and Enter reach it through the window.
TEST(WindowTyping, ATypedSessionFillsAFieldAndSubmitsIt) {
    {
        rendertest::OffscreenSession session("typing");
        Node* root = session.Build(R"({"name": "Root", "rect": {},
          "components": [{"type": "Canvas"}, {"type": "GraphicRaycaster"},
            {"type": "CanvasScaler", "fields": {"referenceResolution": [200, 200]}}],
          "children": [{"name": "Field", "rect": {"sizeDelta": [160, 40]},
            "components": [{"type": "Image"}, {"type": "InputField", "fields": {"textComponent": "Label"}}],
            "children": [{"name": "Label", "rect": {}, "components": [{"type": "Text"}]}]}]})");
        auto* field = root->Find("Field")->GetComponent<InputField>();
        std::vector<std::string> submitted;
        field->onSubmit.AddListener([&](const std::string& s) { submitted.push_back(s); });
        auto frames = [&](int n) { session.Frames(n); };
        frames(1);
        // The click goes straight to the event system, not through SDL's queue. Focus has to come
        // before the first text event, since the field takes typing once it is focused.
        EventSystem::Current()->PointerDown({100, 100});
        EventSystem::Current()->PointerUp({100, 100});
        frames(1);
        ASSERT_TRUE(field->IsFocused());
        EXPECT_EQ(SDL_IsTextInputActive(), SDL_TRUE) << "the input method is on";

        PushText("helo");
        frames(2);
        // Left moves the caret from the end of "helo" to just before the "o", so the typed "l"
        // lands inside the word.
        PushKey(SDLK_LEFT);
        PushText("l");
        frames(2);
        EXPECT_EQ(field->GetText(), "hello") << "typed at the caret";
        PushText("wor", true);
        frames(2);
        auto* label = root->Find("Field/Label")->GetComponent<Text>();
        EXPECT_EQ(label->GetText(), "hellworo") << "the composition shows at the caret";
        EXPECT_EQ(field->GetText(), "hello");
        PushKey(SDLK_END);
        // "hello" becomes "hello wörld", Backspace takes the "d", then Home and Delete take the
        // "h". The two-byte "ö" must come through whole.
        PushText(" wörld");
        PushKey(SDLK_BACKSPACE);
        PushKey(SDLK_HOME);
        PushKey(SDLK_DELETE);
        frames(2);
        EXPECT_EQ(field->GetText(), "ello wörl");
        PushKey(SDLK_RETURN);
        frames(2);
        EXPECT_EQ(submitted, std::vector<std::string>{"ello wörl"});
        EXPECT_FALSE(field->IsFocused());
        EXPECT_EQ(label->GetText(), "ello wörl");
        EXPECT_EQ(SDL_IsTextInputActive(), SDL_FALSE);
    }
}

}  // namespace
}  // namespace engine
