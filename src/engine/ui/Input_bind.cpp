#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/Keyboard.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/EventSystem.h"

namespace engine {
namespace {

// Input as scripts poll it: the keys the window reports and the one pointer of the event
// system (a mouse in a window, a touch on a phone or in a recorded session), read as mouse
// button 0 and as touch 0.
class Input {
    GH_STATIC_TYPE_BODY(Input)
};

// The keys by name for Input.GetKey; their numbers are the engine's.
class KeyCodes {
    GH_STATIC_TYPE_BODY(KeyCodes)
};

KeyCode Key(int code) {
    if (code < 0 || code >= kKeyCount)
        throw std::invalid_argument("no key has the code " + std::to_string(code));
    return static_cast<KeyCode>(code);
}

int Frame() {
    Engine* engine = Engine::Current();
    return engine ? engine->frameCount : 0;
}

const EventSystem* Pointer() {
    return EventSystem::Current();
}

bool ButtonHeld(int button) {
    return button == 0 && Pointer() && Pointer()->IsPointerPressed();
}
bool ButtonDown(int button) {
    return button == 0 && Pointer() && Pointer()->PressFrame() == Frame() && Frame() > 0;
}
bool ButtonUp(int button) {
    return button == 0 && Pointer() && Pointer()->ReleaseFrame() == Frame() && Frame() > 0;
}

// One touch as scripts read it; a fresh copy at every GetTouch.
class Touch : public Object {
    GH_TYPE_BODY(Touch)

public:
    int fingerId = 0;
    Vector2 position;
    int phase = 0;  // 0 began, 1 moved or held, 3 ended
};

Value GetTouch(int index) {
    const EventSystem* p = Pointer();
    if (index != 0 || !p || !(p->IsPointerPressed() || ButtonUp(0)))
        throw std::out_of_range("there is no touch " + std::to_string(index));
    Vector2 at = p->PointerPosition();
    auto touch = std::make_shared<Touch>();
    touch->position = at;
    touch->phase = ButtonDown(0) ? 0 : p->IsPointerPressed() ? 1 : 3;
    return Value::Owned(touch);
}

}  // namespace

GH_TYPE(Touch, "Touch") {
    t.Namespace("engine").Base<Object>();
    t.Field("fingerId", &Touch::fingerId);
    t.Field("position", &Touch::position);
    t.Field("phase", &Touch::phase);
}

GH_TYPE(Input, "Input") {
    t.Namespace("engine").Static();
    t.StaticFunction<bool(int)>("GetKey", [](int code) { return Keyboard::GetKey(Key(code)); });
    t.Params({"key"});
    t.StaticFunction<bool(int)>("GetKeyDown",
                                [](int code) { return Keyboard::GetKeyDown(Key(code)); });
    t.Params({"key"});
    t.StaticFunction<bool(int)>("GetKeyUp", [](int code) { return Keyboard::GetKeyUp(Key(code)); });
    t.Params({"key"});
    t.StaticComputed<bool>("anyKey", [] { return Keyboard::AnyKey() || ButtonHeld(0); });
    t.StaticComputed<bool>("anyKeyDown", [] { return Keyboard::AnyKeyDown() || ButtonDown(0); });
    t.StaticFunction<bool(int)>("GetMouseButton", &ButtonHeld);
    t.Params({"button"});
    t.StaticFunction<bool(int)>("GetMouseButtonDown", &ButtonDown);
    t.Params({"button"});
    t.StaticFunction<bool(int)>("GetMouseButtonUp", &ButtonUp);
    t.Params({"button"});
    t.StaticComputed<Vector3>("mousePosition", [] {
        Vector2 at = Pointer() ? Pointer()->PointerPosition() : Vector2{};
        return Vector3{at.x, at.y, 0};
    });
    t.StaticComputed<int>("touchCount", [] {
        const EventSystem* p = Pointer();
        return p && (p->IsPointerPressed() || ButtonUp(0)) ? 1 : 0;
    });
    t.StaticFunction<Value(int)>("GetTouch", &GetTouch);
    t.Params({"index"});
    // The event system follows one pointer whatever this says; it is kept for scripts that
    // set it and read it back, as the start-up does.
    t.StaticComputed<bool>(
        "multiTouchEnabled", [] { return Engine::Current() && Engine::Current()->multiTouchEnabled; },
        [](bool on) {
            if (Engine::Current()) Engine::Current()->multiTouchEnabled = on;
        });
}

GH_TYPE(KeyCodes, "KeyCode") {
    t.Namespace("engine").Static();
    for (int k = 0; k < kKeyCount; ++k)
        t.StaticComputed<int>(KeyName(static_cast<KeyCode>(k)), [k] { return k; });
}

}  // namespace engine
