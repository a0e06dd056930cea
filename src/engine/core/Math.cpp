/*
 * Composes, inverts and applies quaternion rotations, and converts them to and from Euler angles
 * in degrees. Both conversions assume the same order, z first, then x, then y, so they must change
 * together. Angles read back are brought into 0 up to 360, so they can differ from those put in.
 */
#include "engine/core/Math.h"

namespace engine {
namespace {
constexpr float kRad = 3.14159265358979f / 180;

float Degrees0To360(float radians) {
    float d = std::fmod(radians / kRad, 360.0f);
    if (d < 0) d += 360;
    // A tiny negative angle plus 360 can round to 360 itself, so it becomes 0; -90 gives 270.
    return d >= 360 - 1e-4f ? 0 : d;
}
}  // namespace

Quaternion operator*(const Quaternion& a, const Quaternion& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Vector3 operator*(const Quaternion& q, const Vector3& v) {
    // Twice the cross product of q's vector part and v; this shortcut needs a unit q.
    Vector3 t{2 * (q.y * v.z - q.z * v.y), 2 * (q.z * v.x - q.x * v.z), 2 * (q.x * v.y - q.y * v.x)};
    return {v.x + q.w * t.x + (q.y * t.z - q.z * t.y), v.y + q.w * t.y + (q.z * t.x - q.x * t.z),
            v.z + q.w * t.z + (q.x * t.y - q.y * t.x)};
}

Quaternion Inverse(const Quaternion& q) {
    float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // A quaternion of almost no length cannot be inverted and yields no rotation.
    if (n < 1e-12f) return {};
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

Quaternion EulerToQuaternion(const Vector3& degrees) {
    auto axis = [](float d, int which) {
        float h = d * kRad * 0.5f;
        Quaternion q{0, 0, 0, std::cos(h)};
        (which == 0 ? q.x : which == 1 ? q.y : q.z) = std::sin(h);
        return q;
    };
    return axis(degrees.y, 1) * axis(degrees.x, 0) * axis(degrees.z, 2);
}

Vector3 QuaternionToEuler(const Quaternion& q) {
    float m12 = 2 * (q.y * q.z - q.w * q.x);
    if (std::fabs(m12) < 0.999999f)
        return {Degrees0To360(std::asin(-m12)),
                Degrees0To360(std::atan2(2 * (q.x * q.z + q.w * q.y), 1 - 2 * (q.x * q.x + q.y * q.y))),
                Degrees0To360(std::atan2(2 * (q.x * q.y + q.w * q.z), 1 - 2 * (q.x * q.x + q.z * q.z)))};
    // Straight up or down: the turns about y and z are about one axis; all of it goes to y.
    float x = m12 < 0 ? 3.14159265f / 2 : -3.14159265f / 2;
    // At x = 90 only y - z is recoverable: y = 50, z = 20 reads back as y = 30, z = 0.
    float y = std::atan2(-2 * (q.x * q.z - q.w * q.y), 1 - 2 * (q.y * q.y + q.z * q.z));
    return {Degrees0To360(x), Degrees0To360(y), 0};
}

}  // namespace engine
