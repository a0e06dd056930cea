#include "host/ui/UIProgressBar.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/tween/TweenManager.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace host {

GH_TYPE(UIProgressBar, "UIProgressBar") {
    t.Base<engine::Behaviour>().Component();
    t.Method("ChangeValueToText", &UIProgressBar::ChangeValueToText);
    t.Method("TweenToValue", &UIProgressBar::TweenToValue);
    t.Field("MinValue", &UIProgressBar::MinValue);
    t.Field("MaxValue", &UIProgressBar::MaxValue);
    t.Field("RawValue", &UIProgressBar::RawValue);
    t.Field("Offest", &UIProgressBar::Offest);
    t.Field("Type", &UIProgressBar::Type);
    t.Field("FrontGroundFillBackGround", &UIProgressBar::FrontGroundFillBackGround);
    t.Field("AutoSetPivot", &UIProgressBar::AutoSetPivot);
    t.Field("AutoSetAnchor", &UIProgressBar::AutoSetAnchor);
    t.Property("Foreground", &UIProgressBar::GetForeground, &UIProgressBar::SetForeground);
    t.Property("Background", &UIProgressBar::GetBackground, &UIProgressBar::SetBackground);
    t.Property("TextValue", &UIProgressBar::GetTextValue, &UIProgressBar::SetTextValue);
    t.Property("Value", &UIProgressBar::GetValue, &UIProgressBar::SetValue);
}

namespace {

engine::RectTransform* RectOf(engine::Node* node) {
    return node ? node->GetComponent<engine::RectTransform>() : nullptr;
}

bool Horizontal(int type) {
    return type == static_cast<int>(ProgressBarType::LeftToRight) ||
           type == static_cast<int>(ProgressBarType::RightToLeft);
}

std::string Shortest(float v) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc() ? std::string(buffer, end) : std::to_string(v);
}

}  // namespace

void UIProgressBar::initailize() {
    if (background_.IsSet()) return;
    engine::Node* node = GetNode();
    background_.Set(node);
    if (!foreground_.IsSet() && node->GetChildCount() > 0) foreground_.Set(node->GetChild(0));
    if (!textValue_.IsSet() && node->GetChildCount() > 1) textValue_.Set(node->GetChild(1));
    RawValue = std::clamp(RawValue, MinValue, std::max(MinValue, MaxValue));
    static const engine::Vector2 kPivots[] = {{0, 0.5f}, {1, 0.5f}, {0.5f, 1}, {0.5f, 0}};
    engine::Vector2 pivot = kPivots[std::clamp(Type, 0, 3)];
    engine::RectTransform* fg = RectOf(GetForeground());
    if (AutoSetPivot) {
        if (auto* bg = RectOf(GetBackground())) bg->pivot = pivot;
        if (fg) fg->pivot = pivot;
    }
    if (AutoSetAnchor && fg) {
        fg->anchorMin = {0, 0};
        fg->anchorMax = {1, 1};
        fg->anchoredPosition = {Offest, 0};
    }
    if (FrontGroundFillBackGround && fg) fg->sizeDelta = {Offest, Offest};
    RefreshViewByValue();
}

void UIProgressBar::RefreshViewByValue() {
    initailize();
    engine::RectTransform* fg = RectOf(GetForeground());
    engine::RectTransform* bg = RectOf(GetBackground());
    if (!fg || !bg) return;
    float range = MaxValue - MinValue;
    float f = range > 0 ? (RawValue - MinValue) / range : 0;
    engine::Rect frame = bg->GetRect();
    if (Horizontal(Type))
        fg->sizeDelta.x = -2 * Offest - frame.width * (1 - f);
    else
        fg->sizeDelta.y = -2 * Offest - frame.height * (1 - f);
}

void UIProgressBar::SetValue(float value) {
    RawValue = std::clamp(value, MinValue, std::max(MinValue, MaxValue));
    RefreshViewByValue();
}

void UIProgressBar::ChangeValueToText(float curValue, float maxValue) {
    float ratio = curValue / maxValue;
    SetValue(std::isnan(ratio) ? MinValue : ratio);
    engine::Node* node = GetTextValue();
    if (auto* text = node ? node->GetComponent<engine::Text>() : nullptr)
        text->SetText(Shortest(curValue) + "/" + Shortest(maxValue));
}

void UIProgressBar::StopTween() {
    if (engine::Tween* t = tween_.Get()) t->Kill();
    tween_ = nullptr;
    tweening = false;
}

void UIProgressBar::TweenToValue(float toValue, float time) {
    StopTween();
    if (time <= 0) {
        SetValue(toValue);
        return;
    }
    targetValue = toValue;
    tweenValue = toValue - RawValue;
    tweenTime = time;
    passedTime = 0;
    tweening = true;
    // The fill moves by the frame's share of the change, as the value is clamped on every
    // step; the tween only keeps the clock.
    engine::Ref<UIProgressBar> self(this);
    engine::Tween* t = engine::TweenManager::Of(GetEngine()).To<float>(
        [self] { return self ? self->passedTime : 0.0f; },
        [self](float passed) {
            UIProgressBar* bar = self.Get();
            if (!bar) return;
            float dt = passed - bar->passedTime;
            bar->passedTime = passed;
            bar->SetValue(bar->RawValue + bar->tweenValue * dt / bar->tweenTime);
        },
        time, time);
    t->SetEase(engine::Ease::Linear)->SetTarget(this)->OnComplete([self] {
        if (UIProgressBar* bar = self.Get()) {
            bar->tweening = false;
            bar->SetValue(bar->targetValue);
        }
    });
    tween_ = t;
    if (!IsActiveAndEnabled()) t->Pause();
}

void UIProgressBar::OnEnable() {
    if (engine::Tween* t = tween_.Get()) t->Play();
}

void UIProgressBar::OnDisable() {
    if (engine::Tween* t = tween_.Get()) t->Pause();
}

void UIProgressBar::OnDestroy() {
    StopTween();
    foreground_.Set(static_cast<engine::Node*>(nullptr));
    background_.Set(static_cast<engine::Node*>(nullptr));
}

}  // namespace host
