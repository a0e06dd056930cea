#pragma once

#include "engine/core/Component.h"
#include "engine/tween/Tween.h"
#include "host/ui/NodeRef.h"

namespace host {

enum class ProgressBarType { LeftToRight = 0, RightToLeft = 1, TopToBottom = 2, BottomToTop = 3 };

// A bar whose fill (Foreground) covers the fraction of its frame (Background) that the value
// takes of [MinValue, MaxValue], inset by Offest at both ends. Unless a template names the
// frame itself, the bar sets itself up: the frame is its own node, the fill its first child
// and the text its second, with pivots and anchors for the fill direction.
//
// An empty range (MaxValue not above MinValue) draws an empty fill rather than dividing by
// zero.
class UIProgressBar : public engine::Behaviour {
    GH_TYPE_BODY(UIProgressBar)

public:
    float MinValue = 0;
    float MaxValue = 1;
    float RawValue = 0.3f;
    float Offest = 0;
    int Type = static_cast<int>(ProgressBarType::LeftToRight);
    bool FrontGroundFillBackGround = false;
    bool AutoSetPivot = true;
    bool AutoSetAnchor = true;
    bool tweening = false;
    float tweenValue = 0, tweenTime = 0, passedTime = 0, targetValue = 0;

    float GetValue() const { return RawValue; }
    void SetValue(float value);
    // Value = curValue / maxValue, and the text "cur/max" in shortest decimals.
    void ChangeValueToText(float curValue, float maxValue);
    // Moves the value to toValue over `time` seconds of game time; at once for time <= 0.
    void TweenToValue(float toValue, float time);

    engine::Node* GetForeground() const { return foreground_.Get(GetNode()); }
    void SetForeground(const engine::Value& v) { foreground_.Set(v); }
    engine::Node* GetBackground() const { return background_.Get(GetNode()); }
    void SetBackground(const engine::Value& v) { background_.Set(v); }
    engine::Node* GetTextValue() const { return textValue_.Get(GetNode()); }
    void SetTextValue(const engine::Value& v) { textValue_.Set(v); }

    void initailize();
    void RefreshViewByValue();

protected:
    void Awake() override { initailize(); }
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void StopTween();

    NodeRef foreground_, background_, textValue_;
    engine::Ref<engine::Tween> tween_;
};

}  // namespace host
