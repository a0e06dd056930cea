#include "engine/core/Matrix4x4.h"

#include <cmath>
#include <numbers>

namespace engine {

Matrix4x4 Matrix4x4::TRS(Vector3 t, Vector3 e, Vector3 s) {
    constexpr float kRad = std::numbers::pi_v<float> / 180;
    // Whole turns are exact, so a spun rectangle that comes back to 0 or 360 degrees draws and
    // hits exactly as an unrotated one.
    auto sinCos = [](float degrees, float& sn, float& cs) {
        float d = std::fmod(degrees, 360.0f);
        if (d == 0) {
            sn = 0;
            cs = 1;
            return;
        }
        sn = std::sin(d * kRad);
        cs = std::cos(d * kRad);
    };
    float sx, cx, sy, cy, sz, cz;
    sinCos(e.x, sx, cx);
    sinCos(e.y, sy, cy);
    sinCos(e.z, sz, cz);
    // R = Ry · Rx · Rz
    float r[3][3] = {
        {cy * cz + sy * sx * sz, -cy * sz + sy * sx * cz, sy * cx},
        {cx * sz, cx * cz, -sx},
        {-sy * cz + cy * sx * sz, sy * sz + cy * sx * cz, cy * cx},
    };
    Matrix4x4 out;
    float scale[3] = {s.x, s.y, s.z};
    float move[3] = {t.x, t.y, t.z};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) out.m[i][j] = r[i][j] * scale[j];
        out.m[i][3] = move[i];
    }
    return out;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
    Matrix4x4 out;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) {
            float v = j == 3 ? m[i][3] : 0;
            for (int k = 0; k < 3; ++k) v += m[i][k] * o.m[k][j];
            out.m[i][j] = v;
        }
    return out;
}

}  // namespace engine
