#pragma once

#include <array>
#include <functional>
#include <memory>

#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

namespace engine {

// A value of up to four floats, the form every tweened value takes inside a tweener.
struct TweenValue {
    std::array<float, 4> v{};
    int size = 1;
};

// How a C++ value becomes a TweenValue and back: float, Vector2, Vector3, Color.
template <class T>
struct TweenTraits;
template <>
struct TweenTraits<float> {
    static constexpr int kSize = 1;
    static TweenValue To(float x) { return {{x}, 1}; }
    static float From(const TweenValue& t) { return t.v[0]; }
};
template <>
struct TweenTraits<Vector2> {
    static constexpr int kSize = 2;
    static TweenValue To(Vector2 x) { return {{x.x, x.y}, 2}; }
    static Vector2 From(const TweenValue& t) { return {t.v[0], t.v[1]}; }
};
template <>
struct TweenTraits<Vector3> {
    static constexpr int kSize = 3;
    static TweenValue To(Vector3 x) { return {{x.x, x.y, x.z}, 3}; }
    static Vector3 From(const TweenValue& t) { return {t.v[0], t.v[1], t.v[2]}; }
};
template <>
struct TweenTraits<Color> {
    static constexpr int kSize = 4;
    static TweenValue To(Color x) { return {{x.r, x.g, x.b, x.a}, 4}; }
    static Color From(const TweenValue& t) { return {t.v[0], t.v[1], t.v[2], t.v[3]}; }
};

// Moves one value from its start to an end value through a getter and a setter. Each
// component moves on its own (a colour's channels, a rotation's three angles).
class Tweener : public Tween {
    GH_TYPE_BODY(Tweener)

public:
    // The getter answers false once the value's owner is gone; the tween is then killed.
    using Getter = std::function<bool(TweenValue& out)>;
    using Setter = std::function<void(const TweenValue& value)>;

    Tweener(Getter get, Setter set, TweenValue end, float duration);

    // Typed getter and setter: float, Vector2, Vector3 or Color.
    template <class T>
    static std::shared_ptr<Tweener> Make(std::function<T()> get, std::function<void(T)> set,
                                         T end, float duration) {
        return std::make_shared<Tweener>(
            [get = std::move(get)](TweenValue& out) {
                out = TweenTraits<T>::To(get());
                return true;
            },
            [set = std::move(set)](const TweenValue& v) { set(TweenTraits<T>::From(v)); },
            TweenTraits<T>::To(end), duration);
    }

    // Plays from the given end value to the current one, showing the end value at once;
    // relative: from the current value plus the end value.
    Tweener* From(bool relative = false);
    // Rotations: each angle takes the shorter way round (at most 180 degrees).
    Tweener* SetShortestAngles(bool shortest = true);
    // Known once the tween has started (or From has run).
    const TweenValue& StartValue() const { return start_; }
    const TweenValue& EndValue() const { return end_; }

protected:
    bool Startup() override;
    void Apply(float eased, int loop) override;
    void ResetToStart() override;
    // The value at eased fraction `eased` of loop `loop`, before it is set.
    TweenValue ValueAt(float eased, int loop) const;
    bool Read(TweenValue& out) const { return get_(out); }
    void Write(const TweenValue& v) const { set_(v); }

private:
    Getter get_;
    Setter set_;
    TweenValue start_, end_, change_;
    bool from_ = false;
    bool shortestAngles_ = false;
};

}  // namespace engine
