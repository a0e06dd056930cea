#pragma once

#include <vector>

#include "engine/ui/Graphic.h"

namespace engine {

// A drop shadow: the graphic's triangles once more, moved by `effectDistance` and tinted by
// `effectColor`, drawn below the graphic itself.
class Shadow : public BaseMeshEffect {
    GH_TYPE_BODY(Shadow)

public:
    Color effectColor{0, 0, 0, 0.5f};
    Vector2 effectDistance{1, -1};
    // The copy's alpha follows each vertex's own alpha as well as the effect colour's.
    bool useGraphicAlpha = true;

    void ModifyMesh(VertexHelper& vh) override;

protected:
    // Appends to `out` the copy of `stream` moved by (x, y).
    void AddCopy(const std::vector<UIVertex>& stream, float x, float y,
                 std::vector<UIVertex>& out) const;
};

// An outline: four shadows at the diagonals of `effectDistance`, below the graphic.
class Outline : public Shadow {
    GH_TYPE_BODY(Outline)

public:
    void ModifyMesh(VertexHelper& vh) override;
};

}  // namespace engine
