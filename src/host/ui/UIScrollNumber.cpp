#include "host/ui/UIScrollNumber.h"

#include <charconv>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/tween/Shortcuts.h"
#include "host/ui/ScriptCall.h"

namespace host {

GH_TYPE(UIScrollNumber, "UIScrollNumber") {
    t.Base<engine::Behaviour>().Component();
    t.Method("Play", &UIScrollNumber::Play);
    t.Method("Clear", &UIScrollNumber::Clear);
    t.Field("count", &UIScrollNumber::count);
    t.Field("time", &UIScrollNumber::time);
    t.Field("ease", &UIScrollNumber::ease);
}

namespace {

std::string TextOf(const engine::Value& v) {
    if (v.IsString()) return v.AsString();
    if (v.IsInteger()) return std::to_string(v.AsInteger());
    if (v.IsNumber()) {
        char buffer[32];
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v.AsNumber());
        return std::string(buffer, end);
    }
    return "";
}

}  // namespace

void UIScrollNumber::Start() {
    engine::Node* node = GetNode();
    mScroll = node->GetComponent<engine::ScrollRect>();
    engine::Node* content = node->Find("Viewport/Content");
    UILayoutVertical* layout = content ? content->GetComponent<UILayoutVertical>() : nullptr;
    engine::Node* render = node->Find("Viewport/Content/Render");
    if (!layout || !render) {
        engine::Log::Error(node->GetPath() +
                           ": UIScrollNumber needs a list at Viewport/Content with a Render child");
        return;
    }
    mLayout = layout;
    engine::Ref<UIScrollNumber> self(this);
    layout->onCreate = MakeHostFunction([self](std::span<const engine::Value> args) {
        auto* renderer = dynamic_cast<engine::Node*>(args[0].AsObject());
        if (self && renderer)
            self->mRenders[renderer->GetInstanceID()] =
                renderer->GetComponentInChildren<engine::Text>();
        return engine::Value();
    });
    layout->onUpdate = MakeHostFunction([self](std::span<const engine::Value> args) {
        auto* renderer = dynamic_cast<engine::Node*>(args[0].AsObject());
        int64_t i = args[1].AsInteger();
        if (!self || !renderer || i < 1 || i > static_cast<int64_t>(self->mList.size()))
            return engine::Value();
        if (engine::Text* text = self->mRenders[renderer->GetInstanceID()].Get())
            text->SetText(self->mList[static_cast<size_t>(i - 1)]);
        return engine::Value();
    });
    // The renderer in the screen is the pattern only.
    render->SetActive(false);
    layout->SetItemRenderer(engine::Template::FromNode(render));
    mList = {"-"};
    layout->SetDataCount(1);
    layout->InvalidateData();
    started_ = true;
}

void UIScrollNumber::Play(const engine::Value& result, engine::ScriptFunctionRef callback) {
    UILayoutVertical* layout = mLayout.Get();
    if (!layout) return;
    mList = {"-"};
    for (int i = 1; i < count; ++i) mList.push_back(std::to_string(engine::Random::Range(0, 10)));
    mList.push_back(TextOf(result));
    layout->SetDataCount(count + 1);
    layout->InvalidateData();
    auto* content = layout->GetNode()->GetComponent<engine::RectTransform>();
    engine::DOKill(content);
    content->anchoredPosition.y = 0;
    engine::Tween* roll = engine::DOAnchorPosY(content, layout->cellHeight * count, time);
    roll->SetEase(static_cast<engine::Ease>(ease));
    if (callback) roll->OnComplete([callback] { ScriptCall(callback); });
}

void UIScrollNumber::Clear() {
    if (!started_) return;
    if (engine::ScrollRect* scroll = mScroll.Get()) scroll->vertical = false;
    mList = {"-"};
    if (UILayoutVertical* layout = mLayout.Get()) {
        layout->SetDataCount(1);
        layout->InvalidateData();
    }
}

}  // namespace host
