#pragma once

#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

namespace engine {

// Straight segments between the points, or a Catmull-Rom curve through them.
enum class PathType { Linear = 0, CatmullRom = 1 };

// Moves a position along a path through the given points, starting from the position it has
// when the tween starts, at constant speed along the path's length. With a look-ahead, the
// orientation setter is given the angle (degrees, counter-clockwise from +x, in the x-y
// plane) of the way towards the point that far ahead (a fraction of the whole path); at the
// end it keeps facing the way it came.
class PathTween : public Tween {
    GH_TYPE_BODY(PathTween)

public:
    using Getter = std::function<bool(Vector3& out)>;
    using Setter = std::function<void(Vector3)>;
    using Orient = std::function<void(float degrees)>;

    PathTween(Getter get, Setter set, std::vector<Vector3> points, float duration, PathType type);

    PathTween* SetLookAt(float lookAhead, Orient orient);
    // The point at fraction f of the path's length; valid once started.
    Vector3 PointAt(float f) const;
    float Length() const { return length_; }

protected:
    bool Startup() override;
    void Apply(float eased, int loop) override;

private:
    Vector3 OnSegment(size_t segment, float u) const;

    Getter get_;
    Setter set_;
    Orient orient_;
    std::vector<Vector3> points_;
    PathType type_;
    float lookAhead_ = 0;
    // Arc length table: the distance along the path at every sample.
    std::vector<float> lengths_;
    int samplesPerSegment_ = 1;
    float length_ = 0;
};

}  // namespace engine
