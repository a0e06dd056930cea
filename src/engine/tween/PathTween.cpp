#include "engine/tween/PathTween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

float Distance(Vector3 a, Vector3 b) {
    Vector3 d = b - a;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

}  // namespace

PathTween::PathTween(Getter get, Setter set, std::vector<Vector3> points, float duration,
                     PathType type)
    : get_(std::move(get)), set_(std::move(set)), points_(std::move(points)), type_(type) {
    duration_ = std::max(duration, 0.0f);
}

PathTween* PathTween::SetLookAt(float lookAhead, Orient orient) {
    lookAhead_ = std::clamp(lookAhead, 0.0f, 1.0f);
    orient_ = std::move(orient);
    return this;
}

bool PathTween::Startup() {
    Vector3 current;
    if (!get_(current)) return false;
    if (points_.empty() || !(points_.front() == current)) points_.insert(points_.begin(), current);
    // Curves are measured by sampling; straight segments need only their ends.
    samplesPerSegment_ = type_ == PathType::CatmullRom ? 16 : 1;
    lengths_.assign(1, 0);
    Vector3 previous = points_.front();
    for (size_t s = 0; s + 1 < points_.size(); ++s)
        for (int i = 1; i <= samplesPerSegment_; ++i) {
            Vector3 p = OnSegment(s, static_cast<float>(i) / samplesPerSegment_);
            lengths_.push_back(lengths_.back() + Distance(previous, p));
            previous = p;
        }
    length_ = lengths_.back();
    if (speedBased_) duration_ = duration_ > 0 ? length_ / duration_ : 0;
    return true;
}

Vector3 PathTween::OnSegment(size_t s, float u) const {
    const Vector3& p1 = points_[s];
    const Vector3& p2 = points_[std::min(s + 1, points_.size() - 1)];
    if (type_ == PathType::Linear) return p1 + (p2 - p1) * u;
    const Vector3& p0 = points_[s > 0 ? s - 1 : 0];
    const Vector3& p3 = points_[std::min(s + 2, points_.size() - 1)];
    float u2 = u * u, u3 = u2 * u;
    return (p1 * 2 + (p2 - p0) * u + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * u2 +
            (p1 * 3 - p0 - p2 * 3 + p3) * u3) *
           0.5f;
}

Vector3 PathTween::PointAt(float f) const {
    if (points_.size() < 2 || length_ <= 0) return points_.empty() ? Vector3{} : points_.front();
    float d = std::clamp(f, 0.0f, 1.0f) * length_;
    size_t i = std::upper_bound(lengths_.begin(), lengths_.end(), d) - lengths_.begin();
    i = std::clamp<size_t>(i, 1, lengths_.size() - 1);
    float span = lengths_[i] - lengths_[i - 1];
    float local = span > 0 ? (d - lengths_[i - 1]) / span : 0;
    size_t sample = i - 1;
    size_t segment = sample / samplesPerSegment_;
    float u = (static_cast<float>(sample % samplesPerSegment_) + local) / samplesPerSegment_;
    return OnSegment(segment, u);
}

void PathTween::Apply(float eased, int loop) {
    Vector3 offset{};
    if (loopType_ == LoopType::Incremental && points_.size() > 1)
        offset = (points_.back() - points_.front()) * static_cast<float>(loop);
    Vector3 here = PointAt(eased) + offset;
    set_(here);
    if (!orient_ || lookAhead_ <= 0) return;
    Vector3 from = PointAt(eased), to = PointAt(eased + lookAhead_);
    if (to == from) {
        from = PointAt(eased - lookAhead_);
        to = PointAt(eased);
    }
    if (to == from) return;
    orient_(std::atan2(to.y - from.y, to.x - from.x) * 180 / std::numbers::pi_v<float>);
}

}  // namespace engine
