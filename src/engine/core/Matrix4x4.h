#pragma once

#include "engine/core/Math.h"

namespace engine {

// An affine transform of 3-vectors (the last row of a 4 × 4 matrix is always 0 0 0 1, so it
// is not stored). Node transforms are translate × rotate × scale, with Euler angles in degrees
// applied about z first, then x, then y.
struct Matrix4x4 {
    float m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

    static Matrix4x4 Identity() { return {}; }
    static Matrix4x4 TRS(Vector3 translation, Vector3 eulerDegrees, Vector3 scale);
    // The rotation alone.
    static Matrix4x4 Rotation(Vector3 eulerDegrees) { return TRS({}, eulerDegrees, {1, 1, 1}); }

    Matrix4x4 operator*(const Matrix4x4& o) const;
    Vector3 MultiplyPoint(Vector3 p) const {
        return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
                m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
                m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
    }
    Vector3 MultiplyVector(Vector3 v) const {
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
                m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
    }
    // The inverse of a rotation (its transpose) applied to a vector.
    Vector3 MultiplyVectorTransposed(Vector3 v) const {
        return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z,
                m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
                m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
    }
};

}  // namespace engine
