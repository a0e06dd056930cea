#include "host/ui/UIComListener.h"

#include "engine/core/Node.h"
#include "engine/ui/Widgets.h"
#include "host/ui/ListenerGet.h"
#include "host/ui/ScriptCall.h"

namespace host {

GH_TYPE(UIComListener, "UIComListener") {
    using L = UIComListener;
    t.Base<engine::Behaviour>().Component();
    t.StaticMethod("Get", static_cast<L* (*)(engine::Node*)>(&L::Get));
    t.StaticMethod("Get", static_cast<L* (*)(engine::Component*)>(&L::Get));
    t.StaticMethod("Get", static_cast<L* (*)(engine::Node*, engine::Value)>(&L::Get));
    t.StaticMethod("Get", static_cast<L* (*)(engine::Component*, engine::Value)>(&L::Get));
    t.Field("onChange", &L::onChange);
    t.Field("onSubmit", &L::onSubmit);
    t.Field("data", &L::data);
}

UIComListener* UIComListener::Get(engine::Node* node) {
    return ListenerOn<UIComListener>(node);
}
UIComListener* UIComListener::Get(engine::Component* component) {
    return ListenerOn<UIComListener>(component);
}
UIComListener* UIComListener::Get(engine::Node* node, engine::Value data) {
    UIComListener* l = Get(node);
    if (l) l->data = std::move(data);
    return l;
}
UIComListener* UIComListener::Get(engine::Component* component, engine::Value data) {
    return Get(component ? component->GetNode() : nullptr, std::move(data));
}

template <class V>
void UIComListener::CallWith(const engine::ScriptFunctionRef& fn, const V& value) {
    ScriptCall(fn, value, data);
}

namespace {

// Subscribes `fn` to `event` and gives the way back out, guarded against the control's early
// destruction.
template <class C, class E, class F>
std::function<void()> Subscribe(C* control, E C::*event, F fn) {
    int id = (control->*event).AddListener(std::move(fn));
    engine::Ref<C> ref(control);
    return [ref, event, id] {
        if (C* c = ref.Get()) (c->*event).RemoveListener(id);
    };
}

}  // namespace

void UIComListener::Start() {
    engine::Node* node = GetNode();
    engine::Ref<UIComListener> self(this);
    auto forward = [self](auto&& value) {
        if (UIComListener* l = self.Get()) l->Changed(value);
    };
    if (auto* input = node->GetComponent<engine::InputField>()) {
        std::vector<std::function<void()>> outs;
        if (onChange) {
            auto fn = onChange;
            outs.push_back(Subscribe(input, &engine::InputField::onValueChanged,
                                     [self, fn](const std::string& text) {
                                         if (UIComListener* l = self.Get()) l->CallWith(fn, text);
                                     }));
        }
        if (onSubmit) {
            auto fn = onSubmit;
            outs.push_back(Subscribe(input, &engine::InputField::onEndEdit,
                                     [self, fn](const std::string& text) {
                                         if (UIComListener* l = self.Get()) l->CallWith(fn, text);
                                     }));
        }
        unsubscribe_ = [outs] {
            for (auto& out : outs) out();
        };
    } else if (auto* slider = node->GetComponent<engine::Slider>()) {
        unsubscribe_ =
            Subscribe(slider, &engine::Slider::onValueChanged, [forward](float v) { forward(v); });
    } else if (auto* toggle = node->GetComponent<engine::Toggle>()) {
        unsubscribe_ =
            Subscribe(toggle, &engine::Toggle::onValueChanged, [forward](bool on) { forward(on); });
    } else if (auto* scroll = node->GetComponent<engine::ScrollRect>()) {
        unsubscribe_ = Subscribe(scroll, &engine::ScrollRect::onValueChanged,
                                 [forward](engine::Vector2 p) { forward(p); });
    } else if (auto* dropdown = node->GetComponent<engine::Dropdown>()) {
        unsubscribe_ = Subscribe(dropdown, &engine::Dropdown::onValueChanged,
                                 [forward](int index) { forward(index); });
    }
}

void UIComListener::OnDestroy() {
    if (unsubscribe_) unsubscribe_();
    onChange = onSubmit = nullptr;
    data = {};
}

}  // namespace host
