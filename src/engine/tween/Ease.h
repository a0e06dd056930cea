#pragma once

#include <functional>

namespace engine {

// Easing curves: f(0) = 0 and f(1) = 1; back and elastic overshoot in between. The numbering
// is part of the script interface (scripts pass these as integers).
enum class Ease {
    Unset = 0,  // the default ease of the kind of tween (out-quad for tweeners, linear for sequences)
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
    Custom,  // a curve given as a function
};

inline constexpr float kDefaultOvershoot = 1.70158f;

// A custom curve: time fraction in, eased fraction out.
using EaseCurve = std::function<float(float)>;

// The eased fraction at time fraction t (0..1). `overshoot` is the back curves' overshoot;
// `amplitude` (below 1 counts as 1) and `period` (0 takes the usual 0.3, 0.45 for in-out) shape
// the elastic curves.
float Evaluate(Ease ease, float t, float overshoot = kDefaultOvershoot, float amplitude = 1,
               float period = 0);
bool IsElastic(Ease ease);

const char* EaseName(Ease ease);

}  // namespace engine
