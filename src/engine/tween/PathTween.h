#pragma once

#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

namespace engine {

// Straight segments between the points, or a Catmull-Rom curve through them.
enum class PathType { Linear = 0, CatmullRom = 1 };

// How a node following a path is turned to face where it looks. Full3D (and Ignore, which
// asks for no special treatment) turns its forward axis (+z unless told otherwise) towards the
// point, keeping its up axis as near the given up as it can. The 2D modes turn it about z only,
// from the direction projected on the x-y plane: TopDown2D points its +y along the way (a
// sprite seen from above, drawn facing up), Sidescroller2D its +x (a sprite drawn facing right).
enum class PathMode { Ignore = 0, Full3D = 1, TopDown2D = 2, Sidescroller2D = 3 };

// Axes as bit flags, for locking a path's position or rotation on some of them.
enum AxisConstraint { AxisNone = 0, AxisX = 2, AxisY = 4, AxisZ = 8 };

// Moves a position along a path through the given points, starting from the position it has
// when the tween starts, at constant speed along the path's length. A closed path goes on from
// the last point back to the start; a closed Catmull-Rom curve takes its neighbours across the
// seam, so it passes the start without a kink.
//
// Orientation, when asked: towards the point `lookAhead` (a fraction of the whole path) further
// on (on a closed path the look-ahead wraps past the start; on an open one the end keeps facing
// the way it came), or towards a fixed point, or towards a moving one. The orientation setter
// gets Euler angles (degrees) and the rotation axes it must leave alone.
class PathTween : public Tween {
    GH_TYPE_BODY(PathTween)

public:
    using Getter = std::function<bool(Vector3& out)>;
    using Setter = std::function<void(Vector3)>;
    using Orient = std::function<void(Vector3 eulerDegrees, int lockedAxes)>;

    PathTween(Getter get, Setter set, std::vector<Vector3> points, float duration, PathType type,
              PathMode mode = PathMode::Full3D);

    // Closes the path; the locked position axes keep their start values, the locked rotation
    // axes are never turned.
    PathTween* SetOptions(bool closePath, int lockPosition = AxisNone, int lockRotation = AxisNone);
    // Samples a curved segment is measured by (at least 1; 16 unless told): fewer cost less and
    // keep the speed less even.
    PathTween* SetResolution(int samplesPerSegment);
    PathTween* SetLookAt(float lookAhead, Orient orient, Vector3 forward = {0, 0, 1},
                         Vector3 up = {0, 1, 0});
    PathTween* SetLookAt(Vector3 point, Orient orient, Vector3 forward = {0, 0, 1},
                         Vector3 up = {0, 1, 0});
    // A point read at every step (another node's position); false: it is gone, stop turning.
    PathTween* SetLookAt(Getter point, Orient orient, Vector3 forward = {0, 0, 1},
                         Vector3 up = {0, 1, 0});

    // The point at fraction f of the path's length; valid once started.
    Vector3 PointAt(float f) const;
    float Length() const { return length_; }
    PathMode Mode() const { return mode_; }
    // The points are world positions; otherwise they are in the parent's space.
    bool worldSpace = false;
    // Euler angles that turn a node to face `direction` under `mode`; an unchanged rotation
    // (all zero) for no direction.
    static Vector3 LookAngles(Vector3 direction, PathMode mode, Vector3 forward = {0, 0, 1},
                              Vector3 up = {0, 1, 0});

protected:
    bool Startup() override;
    void Apply(float eased, int loop) override;

private:
    Vector3 OnSegment(size_t segment, float u) const;
    // The control point `offset` places from point `i`, across the seam of a closed path and
    // held at the ends of an open one.
    const Vector3& Control(size_t i, int offset) const;
    void Turn(Vector3 here, float eased);

    Getter get_;
    Setter set_;
    Orient orient_;
    Getter lookAtPoint_;
    std::vector<Vector3> points_;
    PathType type_;
    PathMode mode_;
    bool closed_ = false;
    int lockPosition_ = AxisNone, lockRotation_ = AxisNone;
    float lookAhead_ = 0;
    Vector3 forward_{0, 0, 1}, up_{0, 1, 0};
    // Arc length table: the distance along the path at every sample.
    std::vector<float> lengths_;
    int resolution_ = 16;
    int samplesPerSegment_ = 1;
    float length_ = 0;
};

}  // namespace engine
