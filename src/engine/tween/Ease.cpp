/*
 * Maps a tween's progress from 0 to 1 onto an eased fraction. Evaluate pins both ends and picks a
 * formula; the helpers supply bounce, spring and power shapes, and InOut builds symmetric curves
 * from a single ease-in. Nothing is kept between calls. Back and elastic results can leave the 0
 * to 1 range in between, so callers must not assume a clamped value.
 */
#include "engine/tween/Ease.h"

#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2 * kPi;

// Four parabolas with the same steepness, each shifted and lifted so that neighbours meet at 1.
// For t = 0.5 the second applies: 0.5 - 1.5 / 2.75 is about -0.045, giving 0.0156 + 0.75 = 0.7656.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Amplitudes below 1 would not reach the end value; the phase shift keeps f(1) = 1 exactly.
struct Elastic {
    float a, p, s;
    // The clamp also keeps 1 / a within asin's domain. At a = 1 both branches agree, as asin(1) is
    // a quarter turn, hence p / 4; a = 2 gives p / 12.
    Elastic(float amplitude, float period) : a(amplitude), p(period) {
        if (a < 1) {
            a = 1;
            s = p / 4;
        } else {
            s = p / kTwoPi * std::asin(1 / a);
        }
    }
    float In(float t) const {
        t -= 1;
        return -(a * std::exp2(10 * t) * std::sin((t - s) * kTwoPi / p));
    }
    float Out(float t) const { return a * std::exp2(-10 * t) * std::sin((t - s) * kTwoPi / p) + 1; }
};

// Plays the curve at half size, then its mirror image. With a square, t = 0.25 gives 0.125 and t =
// 0.75 gives 0.875. It takes a plain function pointer, so the lambdas passed in cannot capture
// parameters such as overshoot.
float InOut(float t, float (*in)(float)) {
    return t < 0.5f ? in(2 * t) / 2 : 1 - in(2 - 2 * t) / 2;
}

float Power(float t, int n) {
    float r = 1;
    for (int i = 0; i < n; ++i) r *= t;
    return r;
}

}  // namespace

bool IsElastic(Ease ease) {
    return ease == Ease::InElastic || ease == Ease::OutElastic || ease == Ease::InOutElastic;
}

float Evaluate(Ease ease, float t, float overshoot, float amplitude, float period) {
    // Exact ends matter because some formulas miss them: InExpo at 0 would give 2^-10, about
    // 0.001.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    switch (ease) {
        case Ease::Unset:
        case Ease::Custom:
        case Ease::Linear: return t;
        case Ease::InSine: return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine: return std::sin(t * kPi / 2);
        case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1 - Power(1 - t, 2);
        case Ease::InOutQuad: return InOut(t, [](float x) { return x * x; });
        case Ease::InCubic: return Power(t, 3);
        case Ease::OutCubic: return 1 - Power(1 - t, 3);
        case Ease::InOutCubic: return InOut(t, [](float x) { return Power(x, 3); });
        case Ease::InQuart: return Power(t, 4);
        case Ease::OutQuart: return 1 - Power(1 - t, 4);
        case Ease::InOutQuart: return InOut(t, [](float x) { return Power(x, 4); });
        case Ease::InQuint: return Power(t, 5);
        case Ease::OutQuint: return 1 - Power(1 - t, 5);
        case Ease::InOutQuint: return InOut(t, [](float x) { return Power(x, 5); });
        case Ease::InExpo: return std::exp2(10 * t - 10);
        case Ease::OutExpo: return 1 - std::exp2(-10 * t);
        case Ease::InOutExpo: return InOut(t, [](float x) { return std::exp2(10 * x - 10); });
        case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc: return std::sqrt(1 - Power(t - 1, 2));
        case Ease::InOutCirc: return InOut(t, [](float x) { return 1 - std::sqrt(1 - x * x); });
        case Ease::InElastic: return Elastic(amplitude, period > 0 ? period : 0.3f).In(t);
        case Ease::OutElastic: return Elastic(amplitude, period > 0 ? period : 0.3f).Out(t);
        case Ease::InOutElastic: {
            // A period of zero or less selects a default, which is longer here than for the
            // one-sided forms.
            Elastic e(amplitude, period > 0 ? period : 0.45f);
            return t < 0.5f ? e.In(2 * t) / 2 : (e.Out(2 * t - 1) + 1) / 2;
        }
        case Ease::InBack: return t * t * ((overshoot + 1) * t - overshoot);
        case Ease::OutBack: {
            float u = t - 1;
            return u * u * ((overshoot + 1) * u + overshoot) + 1;
        }
        case Ease::InOutBack: {
            float s = overshoot * 1.525f;
            float u = 2 * t;
            if (u < 1) return u * u * ((s + 1) * u - s) / 2;
            // The second half runs u from -1 to 0, and both halves give 0.5 where they meet.
            u -= 2;
            return (u * u * ((s + 1) * u + s) + 2) / 2;
        }
        case Ease::InBounce: return 1 - OutBounce(1 - t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
    }
    return t;
}

const char* EaseName(Ease ease) {
    // Indexed by the enum's numeric value, so the order here must follow the declaration of Ease.
    static const char* const kNames[] = {
        "Unset",      "Linear",     "InSine",       "OutSine",   "InOutSine",  "InQuad",
        "OutQuad",    "InOutQuad",  "InCubic",      "OutCubic",  "InOutCubic", "InQuart",
        "OutQuart",   "InOutQuart", "InQuint",      "OutQuint",  "InOutQuint", "InExpo",
        "OutExpo",    "InOutExpo",  "InCirc",       "OutCirc",   "InOutCirc",  "InElastic",
        "OutElastic", "InOutElastic", "InBack",     "OutBack",   "InOutBack",  "InBounce",
        "OutBounce",  "InOutBounce", "Custom"};
    // A negative value becomes huge when converted to size_t, so one comparison catches both
    // directions.
    auto i = static_cast<size_t>(ease);
    return i < std::size(kNames) ? kNames[i] : "Linear";
}

}  // namespace engine
