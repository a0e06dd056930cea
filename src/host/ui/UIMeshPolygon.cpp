#include "host/ui/UIMeshPolygon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "engine/core/Node.h"
#include "engine/ui/RectTransform.h"

namespace host {

GH_TYPE(UIMeshPolygon, "UIMeshPolygon") {
    t.Base<engine::MaskableGraphic>().Component();
    t.Field("fill", &UIMeshPolygon::fill);
    t.Field("thickness", &UIMeshPolygon::thickness);
    t.Field("sides", &UIMeshPolygon::sides);
    t.Field("rotation", &UIMeshPolygon::rotation);
    t.Field("VerticesDistances", &UIMeshPolygon::VerticesDistances);
    t.Method("DrawPolygon", static_cast<void (UIMeshPolygon::*)(int)>(&UIMeshPolygon::DrawPolygon));
    t.Method("DrawPolygon", static_cast<void (UIMeshPolygon::*)(int, std::vector<float>)>(
                                &UIMeshPolygon::DrawPolygon));
    t.Method("DrawPolygon", static_cast<void (UIMeshPolygon::*)(int, std::vector<float>, float)>(
                                &UIMeshPolygon::DrawPolygon));
}

void UIMeshPolygon::DrawPolygon(int _sides) {
    sides = _sides;
    VerticesDistances.assign(static_cast<size_t>(std::max(0, _sides + 1)), 1.0f);
    rotation = 0;
}

void UIMeshPolygon::DrawPolygon(int _sides, std::vector<float> _VerticesDistances) {
    sides = _sides;
    VerticesDistances = std::move(_VerticesDistances);
    rotation = 0;
}

void UIMeshPolygon::DrawPolygon(int _sides, std::vector<float> _VerticesDistances,
                                float _rotation) {
    sides = _sides;
    VerticesDistances = std::move(_VerticesDistances);
    rotation = _rotation;
}

void UIMeshPolygon::Update() {
    Measure();
}

void UIMeshPolygon::Measure() {
    engine::RectTransform* rect = GetRectTransform();
    if (!rect) return;
    engine::Vector2 s = rect->GetSize();
    size = std::min(s.x, s.y);
    thickness = std::clamp(thickness, 0.0f, size / 2);
}

void UIMeshPolygon::OnPopulateMesh(engine::VertexHelper& vh) {
    vh.Clear();
    // A polygon needs a side; without one there is nothing to draw (and no step to divide by).
    if (sides < 1) return;
    Measure();
    if (VerticesDistances.size() != static_cast<size_t>(sides) + 1) {
        VerticesDistances.assign(static_cast<size_t>(sides) + 1, 1.0f);
    }
    VerticesDistances.back() = VerticesDistances.front();
    float pivotX = GetRectTransform()->pivot.x;
    float step = 360.0f / static_cast<float>(sides);
    engine::Vector2 prevOuter, prevInner;
    const std::array<engine::Vector2, 4> uvs{{{0, 1}, {1, 1}, {1, 0}, {0, 0}}};
    for (int i = 0; i <= sides; ++i) {
        float angle = (step * static_cast<float>(i) + rotation) * std::numbers::pi_v<float> / 180;
        float c = std::cos(angle), s = std::sin(angle);
        float outer = -pivotX * size * VerticesDistances[static_cast<size_t>(i)];
        engine::Vector2 newOuter{outer * c, outer * s}, newInner, fourth;
        if (fill) {
            newInner = fourth = {0, 0};
        } else {
            float inner = outer + thickness;
            newInner = {inner * c, inner * s};
            fourth = prevInner;
        }
        std::array<engine::Vector2, 4> corners{prevOuter, newOuter, newInner, fourth};
        std::array<engine::UIVertex, 4> quad;
        for (int k = 0; k < 4; ++k) {
            quad[k].position = corners[k];
            quad[k].uv = uvs[k];
            quad[k].color = color;
        }
        vh.AddUIVertexQuad(quad);
        prevOuter = newOuter;
        prevInner = newInner;
    }
}

}  // namespace host
