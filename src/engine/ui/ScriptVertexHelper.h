#pragma once

#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/VertexHelper.h"

namespace engine {

// A mesh builder that scripts create and fill, so that they can hand a mesh effect a vertex
// stream of their own (outline:ModifyMesh(vh)) and read back what it made. Scripts know it as
// VertexHelper; positions travel as Vector3 with z dropped, as UI meshes are flat.
class ScriptVertexHelper : public Object {
    GH_TYPE_BODY(ScriptVertexHelper)

public:
    VertexHelper mesh;

    int currentVertCount() const { return mesh.currentVertCount(); }
    int currentIndexCount() const { return mesh.currentIndexCount(); }
    void Clear() { mesh.Clear(); }
    void AddVert(Vector3 position, Color color, Vector2 uv) {
        mesh.AddVert({position.x, position.y}, color, uv);
    }
    // Throws std::out_of_range for a vertex not added yet: effects and renderers index the
    // vertex list without checking.
    void AddTriangle(int a, int b, int c);

    // Readers of vertex i (0-based, as the builder counts); each throws std::out_of_range for
    // an index the mesh does not have.
    Vector3 GetPosition(int i) const;
    Color GetColor(int i) const;
    // Channel 0 is the main texture coordinate, 1 to 3 the extra ones.
    Vector2 GetUV(int i, int channel) const;
    Vector3 GetNormal(int i) const;
    Vector4 GetTangent(int i) const;
    // Index i of the triangle list.
    int GetIndex(int i) const;

private:
    const UIVertex& At(int i) const;
};

}  // namespace engine
