#pragma once

#include <array>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// A vertex of a UI mesh: position in the graphic's own space (relative to its pivot), texture
// coordinates with v upwards (0 at the bottom of the texture), and a tint. The extra channels
// carry data for special shaders; they reach a shader only when the graphic's canvas enables
// them, and are zero otherwise.
struct UIVertex {
    Vector2 position;
    Vector2 uv;
    Color color;
    Vector2 uv1, uv2, uv3;
    Vector3 normal;
    std::array<float, 4> tangent{};
};

// The mesh a graphic draws, as a mesh builder: a vertex list and triangles indexing it. A quad
// is four vertices (top-left, top-right, bottom-right, bottom-left) and the triangles
// (0, 1, 2) and (2, 3, 0); mesh effects rely on that order.
class VertexHelper {
public:
    void Clear() {
        vertices.clear();
        indices.clear();
    }
    int currentVertCount() const { return static_cast<int>(vertices.size()); }
    int currentIndexCount() const { return static_cast<int>(indices.size()); }

    void AddVert(const UIVertex& v) { vertices.push_back(v); }
    void AddVert(Vector2 position, Color color, Vector2 uv) {
        UIVertex v;
        v.position = position;
        v.color = color;
        v.uv = uv;
        vertices.push_back(v);
    }
    void AddTriangle(int a, int b, int c) { indices.insert(indices.end(), {a, b, c}); }
    // Four vertices in quad order.
    void AddUIVertexQuad(const std::array<UIVertex, 4>& quad) {
        int base = currentVertCount();
        for (const UIVertex& v : quad) vertices.push_back(v);
        AddTriangle(base, base + 1, base + 2);
        AddTriangle(base + 2, base + 3, base);
    }
    // A rectangle (x, y is its lower-left corner) with its texture rectangle.
    void AddQuad(Rect r, Rect uv, Color color) {
        float x1 = r.x + r.width, y1 = r.y + r.height;
        float u1 = uv.x + uv.width, v1 = uv.y + uv.height;
        int base = currentVertCount();
        AddVert({r.x, y1}, color, {uv.x, v1});
        AddVert({x1, y1}, color, {u1, v1});
        AddVert({x1, r.y}, color, {u1, uv.y});
        AddVert({r.x, r.y}, color, {uv.x, uv.y});
        AddTriangle(base, base + 1, base + 2);
        AddTriangle(base + 2, base + 3, base);
    }
    int QuadCount() const { return static_cast<int>(vertices.size() / 4); }

    void PopulateUIVertex(UIVertex& v, int i) const { v = vertices[static_cast<size_t>(i)]; }
    void SetUIVertex(const UIVertex& v, int i) { vertices[static_cast<size_t>(i)] = v; }

    // The triangles as a flat stream, three vertices each: a quad becomes six (0, 1, 2, 2, 3, 0).
    void GetUIVertexStream(std::vector<UIVertex>& stream) const {
        stream.clear();
        stream.reserve(indices.size());
        for (int i : indices) stream.push_back(vertices[static_cast<size_t>(i)]);
    }
    // Appends a flat triangle stream (after Clear, it replaces the mesh).
    void AddUIVertexTriangleStream(const std::vector<UIVertex>& stream) {
        int base = currentVertCount();
        vertices.insert(vertices.end(), stream.begin(), stream.end());
        for (int i = 0; i + 2 < static_cast<int>(stream.size()); i += 3)
            AddTriangle(base + i, base + i + 1, base + i + 2);
    }

    std::vector<UIVertex> vertices;
    std::vector<int> indices;
};

// A component that rewrites the mesh of the graphic on its node after the graphic filled it;
// effects on a node run in component order and a disabled one is skipped.
class IMeshModifier {
public:
    virtual ~IMeshModifier() = default;
    virtual void ModifyMesh(VertexHelper& vh) = 0;
    virtual bool IsActiveModifier() const = 0;
};

}  // namespace engine
