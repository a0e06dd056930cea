#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/ScriptFunction.h"
#include "engine/core/Value.h"

namespace host {

// Value changes of the first standard control on its node (input field, slider, toggle, scroll
// view, dropdown, in that order of preference) for scripts.
class UIComListener : public engine::Behaviour {
    GH_TYPE_BODY(UIComListener)

public:
    static UIComListener* Get(engine::Node* node);
    static UIComListener* Get(engine::Component* component);
    static UIComListener* Get(engine::Node* node, engine::Value data);
    static UIComListener* Get(engine::Component* component, engine::Value data);

    engine::ScriptFunctionRef onChange, onSubmit;
    engine::Value data;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    template <class V>
    void Changed(const V& value) {
        CallWith(onChange, value);
    }
    template <class V>
    void CallWith(const engine::ScriptFunctionRef& fn, const V& value);
    std::function<void()> unsubscribe_;
};

}  // namespace host
