#include "host/pathfinding/AStarPoint.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace host {

GH_TYPE(AStarPoint, "AStarPoint") {
    t.Base<engine::Object>().Creatable().Constructor<int32_t, int32_t>();
    t.Field("x", &AStarPoint::x);
    t.Field("y", &AStarPoint::y);
    t.Field("canRun", &AStarPoint::canRun);
    t.Field("closed", &AStarPoint::closed);
    t.Method("IsEqual", &AStarPoint::IsEqual);
    t.Method("Distance", &AStarPoint::Distance);
    t.Method("Finded", &AStarPoint::Finded);
    t.Method("ToString", &AStarPoint::ToString);
}

int32_t AStarPoint::Distance(AStarPoint* _a) const {
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    if (closed) return static_cast<int32_t>(kMax);
    if (!_a) throw std::invalid_argument("AStarPoint.Distance: no cell to measure to");
    // Scripts may place cells anywhere; the sum of two 32-bit gaps needs 64 bits.
    int64_t d = std::abs(int64_t{_a->x} - x) + std::abs(int64_t{_a->y} - y);
    return static_cast<int32_t>(std::min(d, kMax));
}

}  // namespace host
