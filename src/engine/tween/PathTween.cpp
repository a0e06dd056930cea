/*
 * Moves a position along a polyline or Catmull-Rom curve at even speed and, when asked, turns
 * something to face where it looks. Startup completes the point list and samples the path into a
 * table of running distances; PointAt looks a fraction of the length up in that table and
 * OnSegment makes a position of it. Apply adds the loop offset and the axis locks, hands the
 * position to the setter and lets Turn find the angles. The table is built once from the points,
 * type, closure and resolution, so options that change these must be set before Startup runs.
 */
#include "engine/tween/PathTween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr float kDegrees = 180 / std::numbers::pi_v<float>;

float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Norm(Vector3 v) { return std::sqrt(Dot(v, v)); }
float Distance(Vector3 a, Vector3 b) { return Norm(b - a); }

// Brings an angle into 0 up to but not including 360: -90 becomes 270. Values within 1e-4 of a
// full turn become 0, so rounding noise just below zero does not come out as nearly 360.
float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0) d += 360;
    return d >= 360 - 1e-4f ? 0 : d;
}

// The rotation that takes +z to `forward` and +y as near `up` as a rotation allows.
Quaternion LookRotation(Vector3 forward, Vector3 up) {
    float n = Norm(forward);
    if (n < 1e-6f) return {};
    Vector3 f = forward * (1 / n);
    Vector3 r = Cross(up, f);
    // Looking along the up axis leaves the turn about it free; any side axis will do.
    if (Norm(r) < 1e-6f) r = Cross(std::fabs(f.x) < 0.9f ? Vector3{1, 0, 0} : Vector3{0, 1, 0}, f);
    r = r * (1 / Norm(r));
    // f and r are perpendicular unit vectors here, so u has unit length without being normalised.
    Vector3 u = Cross(f, r);
    // The matrix with columns r, u, f, as a quaternion.
    float m00 = r.x, m01 = u.x, m02 = f.x, m10 = r.y, m11 = u.y, m12 = f.y, m20 = r.z, m21 = u.z,
          m22 = f.z;
    float trace = m00 + m11 + m22;
    // The component taken from the square root is chosen so that s stays away from zero. A
    // positive trace makes w larger than 0.5; otherwise the largest diagonal element decides. Half
    // a turn about y has the diagonal -1, 1, -1: the m11 branch gets s = 4 and y = 1.
    if (trace > 0) {
        float s = 0.5f / std::sqrt(trace + 1);
        return {(m21 - m12) * s, (m02 - m20) * s, (m10 - m01) * s, 0.25f / s};
    }
    if (m00 > m11 && m00 > m22) {
        float s = 2 * std::sqrt(1 + m00 - m11 - m22);
        return {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    }
    if (m11 > m22) {
        float s = 2 * std::sqrt(1 + m11 - m00 - m22);
        return {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    }
    float s = 2 * std::sqrt(1 + m22 - m00 - m11);
    return {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
}

}  // namespace

PathTween::PathTween(Getter get, Setter set, std::vector<Vector3> points, float duration,
                     PathType type, PathMode mode)
    : get_(std::move(get)), set_(std::move(set)), points_(std::move(points)), type_(type), mode_(mode) {
    duration_ = std::max(duration, 0.0f);
}

PathTween* PathTween::SetOptions(bool closePath, int lockPosition, int lockRotation) {
    closed_ = closePath;
    lockPosition_ = lockPosition;
    lockRotation_ = lockRotation;
    return this;
}

PathTween* PathTween::SetResolution(int samplesPerSegment) {
    resolution_ = std::max(samplesPerSegment, 1);
    return this;
}

PathTween* PathTween::SetLookAt(float lookAhead, Orient orient, Vector3 forward, Vector3 up) {
    lookAhead_ = std::clamp(lookAhead, 0.0f, 1.0f);
    // Turn prefers a point getter to the look-ahead, so one left from an earlier call has to go.
    lookAtPoint_ = nullptr;
    orient_ = std::move(orient);
    forward_ = forward;
    up_ = up;
    return this;
}

PathTween* PathTween::SetLookAt(Vector3 point, Orient orient, Vector3 forward, Vector3 up) {
    return SetLookAt([point](Vector3& out) { return out = point, true; }, std::move(orient),
                     forward, up);
}

PathTween* PathTween::SetLookAt(Getter point, Orient orient, Vector3 forward, Vector3 up) {
    SetLookAt(0.0f, std::move(orient), forward, up);
    // Stored after the call above, which clears lookAtPoint_; in the other order the point would
    // be lost.
    lookAtPoint_ = std::move(point);
    return this;
}

bool PathTween::Startup() {
    Vector3 current;
    if (!get_(current)) return false;
    if (points_.empty() || !(points_.front() == current)) points_.insert(points_.begin(), current);
    // Control counts on this repeated first point when it wraps round a closed path.
    if (closed_ && points_.size() > 1 && !(points_.back() == points_.front()))
        points_.push_back(points_.front());
    // Curves are measured by sampling; straight segments need only their ends.
    samplesPerSegment_ = type_ == PathType::CatmullRom ? resolution_ : 1;
    // Entry k is the distance after k samples, starting with 0 at the first point. Three points at
    // 16 samples a segment give 33 entries, and PointAt finds the segment again from the index
    // alone.
    lengths_.assign(1, 0);
    Vector3 previous = points_.front();
    for (size_t s = 0; s + 1 < points_.size(); ++s)
        for (int i = 1; i <= samplesPerSegment_; ++i) {
            Vector3 p = OnSegment(s, static_cast<float>(i) / samplesPerSegment_);
            lengths_.push_back(lengths_.back() + Distance(previous, p));
            previous = p;
        }
    length_ = lengths_.back();
    // The duration given was a speed: a path 10 long at 5 takes 2 seconds. A speed of 0 gives
    // duration 0 rather than a division by zero.
    if (speedBased_) duration_ = duration_ > 0 ? length_ / duration_ : 0;
    return true;
}

const Vector3& PathTween::Control(size_t i, int offset) const {
    // Signed, so that offset -1 from point 0 is -1 and not a huge index.
    long at = static_cast<long>(i) + offset;
    if (closed_ && points_.size() > 2) {
        // The last point is the first again, so the loop has one point fewer than the list.
        long n = static_cast<long>(points_.size()) - 1;
        // n is added because % keeps the sign of its left side. For the closed list A B C A, n is
        // 3 and the point before index 0 is index 2, C, not the repeated A.
        return points_[static_cast<size_t>(((at % n) + n) % n)];
    }
    return points_[static_cast<size_t>(std::clamp(at, 0L, static_cast<long>(points_.size()) - 1))];
}

Vector3 PathTween::OnSegment(size_t s, float u) const {
    const Vector3& p1 = Control(s, 0);
    const Vector3& p2 = Control(s, 1);
    if (type_ == PathType::Linear) return p1 + (p2 - p1) * u;
    // p0 and p3 only shape the bend: the curve is at p1 for u = 0 and at p2 for u = 1.
    const Vector3& p0 = Control(s, -1);
    const Vector3& p3 = Control(s, 2);
    float u2 = u * u, u3 = u2 * u;
    return (p1 * 2 + (p2 - p0) * u + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * u2 +
            (p1 * 3 - p0 - p2 * 3 + p3) * u3) *
           0.5f;
}

Vector3 PathTween::PointAt(float f) const {
    // Also covers a tween not yet started, whose distance table is still empty.
    if (points_.size() < 2 || length_ <= 0) return points_.empty() ? Vector3{} : points_.front();
    float d = std::clamp(f, 0.0f, 1.0f) * length_;
    // Finds the first sample beyond d. With distances 0, 2, 6 and f = 0.5, d is 3 and i is 2,
    // which gives local 0.25 in the second span.
    size_t i = std::upper_bound(lengths_.begin(), lengths_.end(), d) - lengths_.begin();
    // At f = 1 no entry lies beyond d, so the index is brought back to the last span, where local
    // becomes 1.
    i = std::clamp<size_t>(i, 1, lengths_.size() - 1);
    float span = lengths_[i] - lengths_[i - 1];
    float local = span > 0 ? (d - lengths_[i - 1]) / span : 0;
    size_t sample = i - 1;
    size_t segment = sample / samplesPerSegment_;
    float u = (static_cast<float>(sample % samplesPerSegment_) + local) / samplesPerSegment_;
    return OnSegment(segment, u);
}

Vector3 PathTween::LookAngles(Vector3 direction, PathMode mode, Vector3 forward, Vector3 up) {
    if (mode == PathMode::TopDown2D || mode == PathMode::Sidescroller2D) {
        if (direction.x == 0 && direction.y == 0) return {};
        float angle = std::atan2(direction.y, direction.x) * kDegrees;
        // For a direction straight up the angle is 90: TopDown2D gives 0, Sidescroller2D keeps 90.
        return {0, 0, Wrap360(mode == PathMode::TopDown2D ? angle - 90 : angle)};
    }
    if (Norm(direction) < 1e-6f) return {};
    // The node's own forward axis is first turned onto +z, then +z onto the direction.
    Quaternion q = LookRotation(direction, up) * Inverse(LookRotation(forward, {0, 1, 0}));
    return QuaternionToEuler(q);
}

void PathTween::Apply(float eased, int loop) {
    // Each incremental loop starts where the last one ended: a path from x = 0 to x = 5 is moved
    // by 10 in loop 2. On a closed path both ends are equal and the offset is zero.
    Vector3 offset{};
    if (loopType_ == LoopType::Incremental && points_.size() > 1)
        offset = (points_.back() - points_.front()) * static_cast<float>(loop);
    Vector3 here = PointAt(eased) + offset;
    // The locks come after the offset, so a locked axis keeps its start value through incremental
    // loops too.
    const Vector3& start = points_.front();
    if (lockPosition_ & AxisX) here.x = start.x;
    if (lockPosition_ & AxisY) here.y = start.y;
    if (lockPosition_ & AxisZ) here.z = start.z;
    set_(here);
    Turn(here, eased);
}

void PathTween::Turn(Vector3 here, float eased) {
    if (!orient_) return;
    Vector3 direction;
    if (lookAtPoint_) {
        Vector3 point;
        if (!lookAtPoint_(point)) return;
        direction = point - here;
    } else {
        if (lookAhead_ <= 0) return;
        float ahead = eased + lookAhead_;
        // From 0.95 with a look-ahead of 0.1 the point looked at is at 0.05. An open path needs no
        // wrap, as PointAt clamps to its end.
        if (closed_) ahead -= std::floor(ahead);
        Vector3 from = PointAt(eased), to = PointAt(ahead);
        // At the end of an open path both points coincide, so the direction comes from the stretch
        // just travelled.
        if (to == from) {
            from = PointAt(eased - lookAhead_);
            to = PointAt(eased);
        }
        direction = to - from;
    }
    bool flat = mode_ == PathMode::TopDown2D || mode_ == PathMode::Sidescroller2D;
    // Without a usable direction the last orientation stays; calling LookAngles would give zero
    // angles and snap the node round.
    if (flat ? direction.x == 0 && direction.y == 0 : Norm(direction) < 1e-6f) return;
    orient_(LookAngles(direction, mode_, forward_, up_), lockRotation_);
}

}  // namespace engine
