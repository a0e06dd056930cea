#pragma once

#include "engine/core/Component.h"
#include "engine/core/ScriptFunction.h"
#include "engine/core/Value.h"
#include "engine/ui/EventHandlers.h"

namespace host {

// Press and release for scripts, with a long press that repeats every `interval` seconds while
// the pointer is held, up to `maxTimes` calls.
class PointerListener : public engine::Behaviour,
                        public engine::IPointerDownHandler,
                        public engine::IPointerUpHandler {
    GH_TYPE_BODY(PointerListener)

public:
    static PointerListener* Get(engine::Node* node);
    static PointerListener* Get(engine::Component* component);
    static PointerListener* Get(engine::Node* node, engine::Value data);
    static PointerListener* Get(engine::Component* component, engine::Value data);

    engine::ScriptFunctionRef PointerDown;
    engine::ScriptFunctionRef PointerUp;
    engine::ScriptFunctionRef LongPress;
    engine::ScriptFunctionRef NoticeFunc;
    engine::Value data;
    float interval = 0.2f;
    bool executenow = false;
    int maxTimes = 0;

    void OnPointerDown(engine::PointerEventData* e) override;
    void OnPointerUp(engine::PointerEventData* e) override;
    bool IsRepeating() const { return isLongPress; }

protected:
    void Update() override;
    void OnDestroy() override;

private:
    bool isLongPress = false;
    float lastLongPressTime = 0;
    int executeTimes = 0;
};

}  // namespace host
