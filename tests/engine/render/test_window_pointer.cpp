/*
 * Plays a mouse and keyboard session against a window by queueing SDL events and then running
 * frames. The helpers only queue: nothing reacts until session.Frames runs, and events pushed
 * before one call are taken in order. All steps share one window and one tree, and each starts
 * from the mouse position, scroll offset and choice left by the step before, so they cannot be
 * reordered. The button fills window rows 160 to 200 and the closed dropdown rows 0 to 30.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/SceneLoader.h"
#include "engine/io/Device.h"
#include "engine/render/Window.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"

#include "OffscreenSession.h"

namespace engine {
namespace {

// Window coordinates: origin at the upper left of the 200 × 200 window.
void PushMotion(int x, int y) {
    SDL_Event ev{};
    // All SDL event structs begin with the same type field, so both assignments write one place.
    // SDL_PushEvent copies the event, which is why a local variable will do.
    ev.type = ev.motion.type = SDL_MOUSEMOTION;
    ev.motion.x = x;
    ev.motion.y = y;
    SDL_PushEvent(&ev);
}

void PushButton(bool down, int x, int y) {
    SDL_Event ev{};
    ev.type = ev.button.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    ev.button.button = SDL_BUTTON_LEFT;
    ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.button.x = x;
    ev.button.y = y;
    SDL_PushEvent(&ev);
}

void PushWheel(int notches) {
    SDL_Event ev{};
    ev.type = ev.wheel.type = SDL_MOUSEWHEEL;
    // Negative notches turn the wheel towards the user, down a list. The event is given no
    // position, so the mouse has to be moved over its target first.
    ev.wheel.y = notches;
    ev.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&ev);
}

void PushLeave() {
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.event = SDL_WINDOWEVENT_LEAVE;
    SDL_PushEvent(&ev);
}

// A mouse session in a window on SDL's offscreen display: hovering lights a button and leaving
// it (or the window) puts it back; the wheel scrolls an open dropdown list under the mouse.
TEST(WindowPointer, HoverLightsButtonsAndTheWheelScrollsAnOpenList) {
    {
        rendertest::OffscreenSession session("pointer");
        Node* root = session.Build(R"({"name": "Root", "rect": {},
          "components": [{"type": "Canvas"}, {"type": "GraphicRaycaster"},
            {"type": "CanvasScaler", "fields": {"referenceResolution": [200, 200]}}],
          "children": [
            {"name": "Button", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "sizeDelta": [0, 40]},
             "components": [{"type": "Image"}, {"type": "Button"}]},
            {"name": "Pick", "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 30]},
             "components": [{"type": "Image"}, {"type": "Dropdown", "fields": {"template": "Template",
               "options": ["a", "b", "c", "d", "e", "f"]}}],
             "children": [{"name": "Template", "active": false,
               "rect": {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 1], "sizeDelta": [0, 60]},
               "components": [{"type": "Image"}, {"type": "ScrollRect", "fields": {"content": "Viewport/Content",
                 "horizontal": false, "movementType": 2, "scrollSensitivity": 30}}],
               "children": [{"name": "Viewport", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                 "components": [{"type": "RectMask2D"}],
                 "children": [{"name": "Content", "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 30]},
                   "children": [{"name": "Item", "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 30]},
                     "components": [{"type": "Image"}]}]}]}]}]}]})");
        auto* button = root->Find("Button")->GetComponent<Button>();
        auto frames = [&](int n) { session.Frames(n); };
        frames(1);
        PushMotion(100, 100);
        frames(1);
        EXPECT_EQ(button->CurrentState(), Selectable::Normal);
        PushMotion(100, 180);
        frames(1);
        EXPECT_EQ(button->CurrentState(), Selectable::Highlighted) << "the mouse is over it";
        PushButton(true, 100, 180);
        frames(1);
        EXPECT_EQ(button->CurrentState(), Selectable::Pressed);
        // Release and move are handled in one frame, and the later position decides: the button
        // ends Normal, not Highlighted.
        PushButton(false, 100, 180);
        PushMotion(100, 100);
        frames(1);
        EXPECT_EQ(button->CurrentState(), Selectable::Normal) << "left after the click";
        PushMotion(100, 190);
        // The move queued just before would light the button; the leave behind it must win within
        // the same frame.
        PushLeave();
        frames(1);
        EXPECT_EQ(button->CurrentState(), Selectable::Normal) << "the mouse left the window";

        auto* dropdown = root->Find("Pick")->GetComponent<Dropdown>();
        PushMotion(100, 15);
        PushButton(true, 100, 15);
        PushButton(false, 100, 15);
        frames(2);
        ASSERT_TRUE(dropdown->IsExpanded());
        // The open list is a separate node under Pick, not the inactive template itself.
        Node* list = root->Find("Pick/Dropdown List");
        ASSERT_NE(list, nullptr);
        auto* content = list->Find("Viewport/Content")->GetComponent<RectTransform>();
        // Six options of 30 each make 180. The view is 60 high, so the offset can run from 0 to
        // 180 - 60 = 120.
        EXPECT_FLOAT_EQ(content->sizeDelta.y, 180);
        PushMotion(100, 50);  // over the list
        // A notch moves the content by scrollSensitivity, 30: two down give 60, one up goes back
        // to 30, and ten down would give 330 but are held at 120.
        PushWheel(-2);
        frames(2);
        EXPECT_NEAR(content->anchoredPosition.y, 60, 1e-3) << "two notches down the list";
        PushWheel(1);
        frames(2);
        EXPECT_NEAR(content->anchoredPosition.y, 30, 1e-3);
        PushWheel(-10);
        frames(2);
        EXPECT_NEAR(content->anchoredPosition.y, 120, 1e-3) << "the list's end stops it";
        EXPECT_TRUE(dropdown->IsExpanded()) << "the wheel does not close the list";

        // Keys move the choice, and the list scrolls the least that shows it.
        auto key = [](SDL_Keycode code) {
            SDL_Event ev{};
            ev.type = ev.key.type = SDL_KEYDOWN;
            ev.key.keysym.sym = code;
            SDL_PushEvent(&ev);
            // The same event is turned into the release, as the queue already holds its own copy
            // of the press.
            ev.type = ev.key.type = SDL_KEYUP;
            SDL_PushEvent(&ev);
        };
        // Item n covers 30n to 30n + 30, and the view shows 60 from the offset. At 120, item 1
        // lies above the view, so the offset drops to its top, 30. Item 2, from 60 to 90, already
        // fits. Item 3 ends at 120, so the offset becomes 120 - 60 = 60.
        key(SDLK_DOWN);
        frames(2);
        EXPECT_EQ(dropdown->GetValue(), 1);
        EXPECT_NEAR(content->anchoredPosition.y, 30, 1e-3) << "item 1 at the top of the view";
        key(SDLK_DOWN);
        frames(2);
        EXPECT_NEAR(content->anchoredPosition.y, 30, 1e-3) << "item 2 already shows";
        key(SDLK_DOWN);
        frames(2);
        EXPECT_NEAR(content->anchoredPosition.y, 60, 1e-3) << "item 3 at the bottom";
        key(SDLK_ESCAPE);
        frames(2);
        // Item 5 covers 150 to 180, so the offset must be 120 from the start, without a key or the
        // wheel.
        dropdown->SetValue(5);
        dropdown->Show();
        frames(1);
        // Looked up again because the old pointer belongs to the list that was opened earlier.
        content = root->Find("Pick/Dropdown List/Viewport/Content")->GetComponent<RectTransform>();
        EXPECT_NEAR(content->anchoredPosition.y, 120, 1e-3) << "it opens with the choice in view";
    }
}

}  // namespace
}  // namespace engine
