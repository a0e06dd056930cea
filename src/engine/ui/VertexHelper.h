#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace engine {

// A vertex of a UI mesh: position in the graphic's own space (relative to its pivot), texture
// coordinates with v upwards (0 at the bottom of the texture), and a tint.
struct UIVertex {
    Vector2 position;
    Vector2 uv;
    Color color;
};

// The mesh a graphic draws: quads of four vertices (lower-left, upper-left, upper-right,
// lower-right) and two triangles each.
class VertexHelper {
public:
    void Clear() {
        vertices.clear();
        indices.clear();
    }
    void AddQuad(Rect r, Rect uv, Color color) {
        int base = static_cast<int>(vertices.size());
        vertices.push_back({{r.x, r.y}, {uv.x, uv.y}, color});
        vertices.push_back({{r.x, r.y + r.height}, {uv.x, uv.y + uv.height}, color});
        vertices.push_back(
            {{r.x + r.width, r.y + r.height}, {uv.x + uv.width, uv.y + uv.height}, color});
        vertices.push_back({{r.x + r.width, r.y}, {uv.x + uv.width, uv.y}, color});
        for (int i : {0, 1, 2, 2, 3, 0}) indices.push_back(base + i);
    }
    int QuadCount() const { return static_cast<int>(vertices.size() / 4); }

    std::vector<UIVertex> vertices;
    std::vector<int> indices;
};

}  // namespace engine
